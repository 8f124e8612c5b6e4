#pragma once

#include <functional>
#include <utility>
#include <vector>

class AccountSession;
struct AdminKind;
class BusyOverlay;
class CustomFormControl;
class FormDrafts;
class HolderScope;
class ImageStore;
class MessageHost;
class Router;

// What every screen gets from the root component, handed over explicitly: the shared
// state holders, the router, the busy overlay, the window's message layer and the
// session's account access, and the catalogue of shared form controls. (Include "cubit/holder_scope.h" where holders
// are used.)
class AppContext {
public:
    AppContext(HolderScope& holders, Router& router, BusyOverlay& busyOverlay, MessageHost& messages,
        AccountSession& account, CustomFormControl& forms, ImageStore& images, const std::vector<AdminKind>& kinds,
        FormDrafts& drafts)
        : m_holders(holders)
        , m_router(router)
        , m_busyOverlay(busyOverlay)
        , m_messages(messages)
        , m_account(account)
        , m_forms(forms)
        , m_images(images)
        , m_kinds(kinds)
        , m_drafts(drafts)
    {
    }

    HolderScope& holders() const { return m_holders; }
    Router& router() const { return m_router; }
    BusyOverlay& busyOverlay() const { return m_busyOverlay; }
    MessageHost& messages() const { return m_messages; }
    AccountSession& account() const { return m_account; }
    CustomFormControl& forms() const { return m_forms; }
    // Pictures from the network (book covers), cached on disk and in memory.
    ImageStore& images() const { return m_images; }
    // The administration kinds the route table was made from (include
    // "ui/pages/admin/kinds/admin_kind.h").
    const std::vector<AdminKind>& adminKinds() const { return m_kinds; }
    // Forms' values kept across the sign-in an ended session forces.
    FormDrafts& drafts() const { return m_drafts; }

    // Opens the "Library address" dialog (the window decides how).
    void openLibraryAddress() const
    {
        if (m_openLibraryAddress)
            m_openLibraryAddress();
    }
    void setLibraryAddressOpener(std::function<void()> open) { m_openLibraryAddress = std::move(open); }

private:
    HolderScope& m_holders;
    Router& m_router;
    BusyOverlay& m_busyOverlay;
    MessageHost& m_messages;
    AccountSession& m_account;
    CustomFormControl& m_forms;
    ImageStore& m_images;
    const std::vector<AdminKind>& m_kinds;
    FormDrafts& m_drafts;
    std::function<void()> m_openLibraryAddress;
};
