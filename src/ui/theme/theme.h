#pragma once

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QString>
#include <algorithm>

class QApplication;
class QWidget;

// The program's one theme: dark, whatever the system's appearance. Every colour,
// radius, spacing and font size a screen uses is a token here, named for its role;
// screens never spell a colour or size of their own.
//
// Each kind of token is listed once, as an X-macro list (name, value): the list makes
// the constants below, and the application sheet resolves "@name" (colours) and
// "@radius.name", "@space.name", "@font.name", "@size.name" from the same list, so a
// token added here is usable in the sheet at once.
namespace Theme {

#define SILVERBROOK_THEME_COLOR_TOKENS(X)                                                                              \
    /* Application frame */                                                                                            \
    X(primary, 0xFF1D4ED8)                                                                                             \
    X(primaryHover, 0xFF2563EB)                                                                                        \
    X(appBar, 0xFF0F172A) /* reader app bar, reader window buttons */                                                  \
    X(background, 0xFF111827)                                                                                          \
    X(surface, 0xFF1F2937) /* text boxes, table cells, cards, dialogs */                                               \
    X(surfaceAlternate, 0xFF17202E)                                                                                    \
    X(text, 0xFFF3F4F6) /* also every window-button icon */                                                            \
    X(textMuted, 0xFF94A3B8) /* placeholders, secondary text */                                                        \
    X(textDisabled, 0xFF6B7280)                                                                                        \
    X(buttonTextDisabled, 0xFF9CA3AF)                                                                                  \
    X(buttonDisabled, surface) /* a filled button's fill while disabled (its text 5.8:1) */                            \
    X(link, 0xFF93C5FD)                                                                                                \
    X(linkStrong, 0xFF60A5FA)                                                                                          \
    X(accent, 0xFF3B82F6) /* focus rings, progress arcs */                                                             \
    X(white, 0xFFFFFFFF)                                                                                               \
    X(black, 0xFF000000)                                                                                               \
    X(shadow, 0x5A000000) /* soft drop shadow of raised bars */                                                        \
    X(busyOverlay, 0xFF000000) /* drawn at busyOverlayOpacity */                                                       \
    /* Title bars and window buttons */                                                                                \
    X(readerAccountButton, 0xFF0A101B)                                                                                 \
    X(readerWindowButtons, appBar)                                                                                     \
    X(closeHover, 0xFFDC2626)                                                                                          \
    X(adminBar, 0xFF1E40AF) /* admin title bar, app bar and sidebar rail */                                            \
    X(adminAccountButton, 0xFF1E3A8A) /* also the admin window-button hover */                                         \
    X(menuBackground, appBar)                                                                                          \
    X(menuBorder, 0xFF1E293B)                                                                                          \
    X(subtleHover, 0x14FFFFFF) /* toolkit-style default hover */                                                       \
    X(iconButtonHover, 0x1FFFFFFF)                                                                                     \
    X(linkHover, 0x1A93C5FD)                                                                                           \
    /* Account screens */                                                                                              \
    X(authCard, 0xFF162336)                                                                                            \
    X(authBusyCover, 0x8E162336)                                                                                       \
    /* Form fields */                                                                                                  \
    X(fieldLabel, 0xFFF1F5F9)                                                                                          \
    X(fieldText, 0xFFCBD5E1)                                                                                           \
    X(fieldIcon, fieldText)                                                                                            \
    X(fieldBorder, 0xFF1E293B)                                                                                         \
    X(fieldFocusBorder, accent)                                                                                        \
    X(danger, 0xFFEF4444) /* field errors */                                                                           \
    /* Message cards and snackbars, by kind */                                                                         \
    X(snackbarFailure, 0xFFC72C41)                                                                                     \
    X(snackbarSuccess, 0xFF2D6A4F)                                                                                     \
    X(snackbarWarning, 0xFFFCA652)                                                                                     \
    X(snackbarHelp, 0xFF3282B8)                                                                                        \
    /* Administration sidebar */                                                                                       \
    X(sidebarRail, adminBar)                                                                                           \
    X(sidebarSelectedStart, accent)                                                                                    \
    X(sidebarSelectedEnd, adminBar)                                                                                    \
    X(sidebarAction, 0x995F5FA7) /* 0xFF5F5FA7 at 60 % */                                                              \
    X(sidebarDivider, 0x4DFFFFFF) /* white at 30 % */                                                                  \
    X(sidebarItemShadow, 0x47000000) /* black at 28 % */                                                               \
    /* Data table */                                                                                                   \
    X(buttonDetail, 0xFF15803D)                                                                                        \
    X(buttonEdit, adminBar)                                                                                            \
    X(buttonDelete, 0xFFB91C1C)                                                                                        \
    X(buttonConfirm, buttonDetail) /* "Yes" of confirmation dialogs */                                                 \
    X(tableHeader, 0xFF1E293B)                                                                                         \
    X(tableRow, surface)                                                                                               \
    X(tableRowAlternate, surfaceAlternate)                                                                             \
    X(tableBorder, 0xFF334155)                                                                                         \
    X(tableButtonDisabled, 0x1FFFFFFF) /* white at 12 % */                                                             \
    X(tableLoadingCover, 0xB3111827) /* the background at 70 % */                                                      \
    X(tableFilter, background) /* filter-row text boxes */                                                             \
    X(tableHeaderText, 0xFFE2E8F0)                                                                                     \
    X(tableSelection, 0x333B82F6) /* accent at 20 % */                                                                 \
    X(lendLate, danger) /* the icon of a late lend's mark */                                                           \
    X(lendDueSoon, snackbarWarning) /* the icon of a lend due soon */                                                  \
    /* Circulation desk */                                                                                             \
    X(attention, snackbarWarning) /* a notice staff must act on: a hold made ready */                                  \
    X(attentionText, appBar) /* dark text on it, about 9:1 */                                                          \
    /* Catalogue */                                                                                                    \
    X(card, surface)                                                                                                   \
    X(coverPlaceholder, 0xFF334155)                                                                                    \
    X(cardHover, subtleHover) /* a book card under the pointer */                                                      \
    X(cardPressed, 0x29FFFFFF)                                                                                         \
    X(coverTrack, 0x33FFFFFF) /* unfilled part of a cover's byte progress */                                           \
    X(noCoverIcon, 0xFF64748B)                                                                                         \
    X(searchField, surface)                                                                                            \
    X(searchButton, primary)                                                                                           \
    X(dialogBarrier, 0x8C000000) /* dims the window behind a dialog */                                                 \
    X(dialog, authCard) /* the fields' idle outline (fieldBorder) shows on it */                                       \
    X(dialogBadge, snackbarHelp) /* the round "question" badge */                                                      \
    X(divider, tableBorder)                                                                                            \
    /* Account menu and scroll bars */                                                                                 \
    X(menuEntryHighlight, primary) /* entry under the pointer or picked with the arrow keys */                         \
    X(scrollBarTrack, 0xFF1E293B)                                                                                      \
    X(scrollBarHandle, 0xFF94A3B8) /* about 5:1 against the track */                                                   \
    X(scrollBarHandleHover, 0xFFCBD5E1)                                                                                \
    /* The data table's bars keep a quieter handle, without a hover colour. */                                         \
    X(tableScrollBarHandle, 0xFF64748B)                                                                                \
    /* Older names the data table still spells. */                                                                     \
    X(scrollTrack, scrollBarTrack)                                                                                     \
    X(scrollHandle, tableScrollBarHandle)                                                                              \
    /* Names the application sheet gives the question buttons and the form's note. */                                  \
    X(neutral, 0xFF475569) /* "No" and "Cancel" of a question */                                                       \
    X(dangerButton, buttonDelete)                                                                                      \
    X(confirm, buttonConfirm)                                                                                          \
    X(leaveBlank, textMuted) /* the grey "leave it blank" line */                                                      \
    X(undoSnackbar, snackbarSuccess) /* the desk's bar offering to undo a return */

namespace color {
#define SILVERBROOK_THEME_TOKEN(name, value) inline constexpr QRgb name = value;
SILVERBROOK_THEME_COLOR_TOKENS(SILVERBROOK_THEME_TOKEN)
#undef SILVERBROOK_THEME_TOKEN
inline constexpr double busyOverlayOpacity = 0.4;
// The colour of a token, for APIs that take a QColor.
inline QColor of(QRgb token)
{
    return QColor::fromRgba(token);
}
// "#AARRGGBB"-free CSS text of a token for style sheets: rgba(r, g, b, a).
QString css(QRgb token);
}  // namespace color

#define SILVERBROOK_THEME_RADIUS_TOKENS(X)                                                                             \
    X(small, 4)                                                                                                        \
    X(accountButton, 6)                                                                                                \
    X(button, 8)                                                                                                       \
    X(card, 8)                                                                                                         \
    X(field, 8)                                                                                                        \
    X(appBar, 10) /* admin app bar, carousel slides, selected sidebar item */                                          \
    X(sidebarNarrow, 20)                                                                                               \
    X(table, 10)                                                                                                       \
    X(tableCorner, 15) /* the data table's outer corners */                                                            \
    X(round, 17) /* round icon buttons of 34 */                                                                        \
    /* Catalogue */                                                                                                    \
    X(cover, 10) /* book cards, covers, title strips, category cards */                                                \
    X(dialog, 12)                                                                                                      \
    X(searchBar, field)

namespace radius {
#define SILVERBROOK_THEME_TOKEN(name, value) inline constexpr int name = value;
SILVERBROOK_THEME_RADIUS_TOKENS(SILVERBROOK_THEME_TOKEN)
#undef SILVERBROOK_THEME_TOKEN
}  // namespace radius

#define SILVERBROOK_THEME_SPACE_TOKENS(X)                                                                              \
    X(hairline, 2)                                                                                                     \
    X(tiny, 4)                                                                                                         \
    X(small, 8)                                                                                                        \
    X(medium, 12)                                                                                                      \
    X(large, 16)                                                                                                       \
    X(card, 20) /* card padding */                                                                                     \
    X(screen, 10) /* admin inner-area margins */                                                                       \
    X(compact, 6) /* inside small text buttons and the account button */                                               \
    X(textButtonSide, 8) /* beside a title-bar text button's label, inside its ring */                                 \
    X(menuEntrySide, 24) /* beside an account-menu entry's text */                                                     \
    /* Catalogue */                                                                                                    \
    X(cardGap, tiny) /* around each book card in a grid cell */                                                        \
    X(coverText, small) /* title below a cover */                                                                      \
    X(detailGap, small) /* between the parts of a book's view */                                                       \
    X(dialogPadding, 24)                                                                                               \
    X(headingGap, card) /* above a category's heading */

namespace space {
#define SILVERBROOK_THEME_TOKEN(name, value) inline constexpr int name = value;
SILVERBROOK_THEME_SPACE_TOKENS(SILVERBROOK_THEME_TOKEN)
#undef SILVERBROOK_THEME_TOKEN
}  // namespace space

#define SILVERBROOK_THEME_FONT_TOKENS(X)                                                                               \
    X(small, 12) /* field labels, messages */                                                                          \
    X(body, 14) /* application default */                                                                              \
    X(field, 15) /* entered text */                                                                                    \
    X(large, 16)                                                                                                       \
    X(heading, 20) /* app-bar titles, subtitles */                                                                     \
    X(title, 22)                                                                                                       \
    X(display, 26) /* "Silverbrook Library" on the account cards */                                                    \
    X(pageHeading, 24) /* "Lend List" */                                                                               \
    /* Catalogue */                                                                                                    \
    X(cardTitle, body)                                                                                                 \
    X(categoryName, 18)                                                                                                \
    X(detailTitle, pageHeading)                                                                                        \
    X(detailFact, large)                                                                                               \
    X(detailDescription, field)                                                                                        \
    X(dialogHeading, 18)                                                                                               \
    X(noCover, 13)                                                                                                     \
    X(searchIcon, 24)                                                                                                  \
    X(leaveBlank, small)

namespace font {
#define SILVERBROOK_THEME_TOKEN(name, value) inline constexpr int name = value;
SILVERBROOK_THEME_FONT_TOKENS(SILVERBROOK_THEME_TOKEN)
#undef SILVERBROOK_THEME_TOKEN
inline constexpr const char* family = "Open Sans";
}  // namespace font

// Scroll bars and the window's smallest size
#define SILVERBROOK_THEME_SIZE_TOKENS(X)                                                                               \
    X(scrollBar, 12) /* thickness */                                                                                   \
    X(scrollBarHandleMinimum, 32) /* length */                                                                         \
    X(tableScrollBar, 10) /* the data table's bars are thinner */                                                      \
    X(tableScrollBarHandleMinimum, 45) /* one table row */                                                             \
    X(fieldBox, 56) /* least height of a field's outlined box */                                                       \
    X(menuEntry, 48) /* height of an account-menu entry */                                                             \
    X(actionButton, 50) /* height of a form's full-size buttons */                                                     \
    X(accountLabelMaximum, 100) /* longer names are elided (the smallest window) */                                    \
    X(questionBadge, 56) /* the round badge over a question dialog */                                                  \
    X(dialogButton, 40) /* height of a question dialog's buttons */                                                    \
    /* Small enough for a half-screen window, large enough for every title bar whole. */                               \
    X(windowMinimumWidth, 740)                                                                                         \
    X(windowMinimumHeight, 480)                                                                                        \
    X(accountLabelWidest, 320) /* the most a wider window gives the name */

namespace size {
#define SILVERBROOK_THEME_TOKEN(name, value) inline constexpr int name = value;
SILVERBROOK_THEME_SIZE_TOKENS(SILVERBROOK_THEME_TOKEN)
#undef SILVERBROOK_THEME_TOKEN
// The room for the account name in a window this wide: the smallest window's, and a
// third of every pixel beyond it, up to the widest.
inline constexpr int accountLabelRoom(int windowWidth)
{
    return std::clamp(
        accountLabelMaximum + (windowWidth - windowMinimumWidth) / 3, accountLabelMaximum, accountLabelWidest);
}
}  // namespace size

namespace space {
inline constexpr int tableScrollBar = size::tableScrollBar;  // older name the data table still spells
}  // namespace space

// The dark palette, the type face and the application style sheet.
void applyDark(QApplication& app);

// The application's type face at its default size (what applyDark sets).
QFont applicationFont();

// Component styles. Every shared look (buttons, fields, tables, cards, headings) is a
// rule of the one application style sheet, built once and set by applyDark; a widget
// takes its look by its object name or by a role, never by a sheet of its own. A
// widget's role is set before it is first shown (style sheets match when a widget is
// polished).
namespace style {
enum class Role {
    primary,  // filled action in the primary colour: "Save", "Back", "Sign In"
    primaryCompact,  // the same at body size and semibold: a list's "Add"
    neutral,  // question buttons: leaves things as they are
    danger,  // question buttons: red
    confirm,  // question buttons: green "Yes"
    link,  // text-only button in the strong link colour (account screens)
    barLink,  // text button of a title bar, with a hover tint
    fieldEditor,  // the editor inside a field's outlined box
    attention,  // a label staff must not miss: large dark text on the attention colour
    dataTable,  // a table of records: the list pages' rows, header and scroll bars
};
// Gives the widget the component look of the role.
void setRole(QWidget& widget, Role role);
// The application style sheet: built on first use and kept for the run.
const QString& application();
}  // namespace style

// Administration forms
namespace adminForm {
inline constexpr int buttonHeight = size::actionButton;  // "Back" and "Save"
inline constexpr int backButtonWidth = 120;
inline constexpr int spacerHeight = 20;  // the empty grid cell beside "Save"
inline constexpr int fieldGap = 10;  // between cells of a row and between rows
inline constexpr int leaveBlankFont = font::leaveBlank;
inline constexpr QRgb leaveBlankColor = color::leaveBlank;
}  // namespace adminForm

}  // namespace Theme

// Administration shell and list pages: the sidebar rail, its drawer and the list pages.
namespace Theme::adminShell {
inline constexpr QRgb selectedBorder = 0x5E5F5FA7;  // the sidebar's action colour at 37 %
inline constexpr QRgb drawerScrim = 0x8A000000;  // black at 54 % over the screen behind a drawer
inline constexpr QRgb drawerPanel = 0xFF111827;
inline constexpr int railExtendedWidth = 200;
inline constexpr int railNarrowWidth = 70;
inline constexpr int railMargin = 10;
inline constexpr int railItemHeight = 44;
inline constexpr int railItemSpacing = 6;
inline constexpr int railItemInset = 10;  // between the rail's edge and its items
inline constexpr int railIconSize = 20;
inline constexpr int railLabelInset = 30;  // from the item's content edge (the icon's start)
inline constexpr int railToggleHeight = 44;
inline constexpr int selectedShadowBlur = 30;
inline constexpr int railAnimationMs = 300;
inline constexpr int drawerSlideMs = 250;
inline constexpr int dashboardTextSize = 20;
// The delete question of the list pages
inline constexpr QRgb cancelButton = color::neutral;
inline constexpr int dialogWidth = 400;  // scaled by the window's size class
inline constexpr int dialogButtonHeight = 38;
// The list pages' search box and add button
inline constexpr int listControlHeight = 44;  // the search box and the add button
inline constexpr int listIconSize = 20;
// The narrowest the search box gets while an action beside it can still go into the
// row's "More" menu: room for a title or a name to be read as it is typed.
inline constexpr int listSearchMinimum = 220;
}  // namespace Theme::adminShell
