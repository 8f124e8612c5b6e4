// The notice pass: readied holds past their pickup day expire (the copy goes
// to the next hold), and every notice due is written once, whichever instance
// runs the pass and however often: due soon, overdue (each of the policy's
// days), hold ready, hold expired. Each goes to the outbox, and through SMTP
// when there is a server for it; a failed send is tried again at the next
// pass, and a notice whose lend came back or whose hold ended is not sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "database.h"
#include "smtp_sender.h"

namespace sb {

struct NoticeSettings {
    std::filesystem::path outbox;
    SmtpSettings smtp;
};

// Runs one pass; returns how many notices were sent in it.
int runNoticePass(Database& database, const NoticeSettings& settings);

// Runs the pass now and then every `interval`, on a thread of its own, until destroyed.
class NoticeSchedule {
public:
    NoticeSchedule(Database& database, NoticeSettings settings, std::chrono::seconds interval);
    ~NoticeSchedule();
    NoticeSchedule(const NoticeSchedule&) = delete;

private:
    Database& m_database;
    const NoticeSettings m_settings;
    const std::chrono::seconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace sb
