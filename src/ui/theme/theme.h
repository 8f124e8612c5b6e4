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
namespace Theme {

namespace color {
// Application frame
inline constexpr QRgb primary = 0xFF1D4ED8;
inline constexpr QRgb primaryHover = 0xFF2563EB;
inline constexpr QRgb appBar = 0xFF0F172A;  // reader app bar, reader window buttons
inline constexpr QRgb background = 0xFF111827;
inline constexpr QRgb surface = 0xFF1F2937;  // text boxes, table cells, cards, dialogs
inline constexpr QRgb surfaceAlternate = 0xFF17202E;
inline constexpr QRgb text = 0xFFF3F4F6;  // also every window-button icon
inline constexpr QRgb textMuted = 0xFF94A3B8;  // placeholders, secondary text
inline constexpr QRgb textDisabled = 0xFF6B7280;
inline constexpr QRgb buttonTextDisabled = 0xFF9CA3AF;
inline constexpr QRgb buttonDisabled = surface;  // a filled button's fill while disabled (its text 5.8:1)
inline constexpr QRgb link = 0xFF93C5FD;
inline constexpr QRgb linkStrong = 0xFF60A5FA;
inline constexpr QRgb accent = 0xFF3B82F6;  // focus rings, progress arcs
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb shadow = 0x5A000000;  // soft drop shadow of raised bars
inline constexpr QRgb busyOverlay = 0xFF000000;  // drawn at busyOverlayOpacity
inline constexpr double busyOverlayOpacity = 0.4;

// Title bars and window buttons
inline constexpr QRgb readerAccountButton = 0xFF0A101B;
inline constexpr QRgb readerWindowButtons = appBar;
inline constexpr QRgb closeHover = 0xFFDC2626;
inline constexpr QRgb adminBar = 0xFF1E40AF;  // admin title bar, app bar and sidebar rail
inline constexpr QRgb adminAccountButton = 0xFF1E3A8A;  // also the admin window-button hover
inline constexpr QRgb menuBackground = appBar;
inline constexpr QRgb menuBorder = 0xFF1E293B;
inline constexpr QRgb subtleHover = 0x14FFFFFF;  // toolkit-style default hover
inline constexpr QRgb iconButtonHover = 0x1FFFFFFF;
inline constexpr QRgb linkHover = 0x1A93C5FD;

// Account screens
inline constexpr QRgb authCard = 0xFF162336;
inline constexpr QRgb authBusyCover = 0x8E162336;

// Form fields
inline constexpr QRgb fieldLabel = 0xFFF1F5F9;
inline constexpr QRgb fieldText = 0xFFCBD5E1;
inline constexpr QRgb fieldIcon = fieldText;
inline constexpr QRgb fieldBorder = 0xFF1E293B;
inline constexpr QRgb fieldFocusBorder = accent;
inline constexpr QRgb danger = 0xFFEF4444;  // field errors

// Message cards and snackbars, by kind
inline constexpr QRgb snackbarFailure = 0xFFC72C41;
inline constexpr QRgb snackbarSuccess = 0xFF2D6A4F;
inline constexpr QRgb snackbarWarning = 0xFFFCA652;
inline constexpr QRgb snackbarHelp = 0xFF3282B8;

// Administration sidebar
inline constexpr QRgb sidebarRail = adminBar;
inline constexpr QRgb sidebarSelectedStart = accent;
inline constexpr QRgb sidebarSelectedEnd = adminBar;
inline constexpr QRgb sidebarAction = 0x995F5FA7;  // 0xFF5F5FA7 at 60 %
inline constexpr QRgb sidebarDivider = 0x4DFFFFFF;  // white at 30 %
inline constexpr QRgb sidebarItemShadow = 0x47000000;  // black at 28 %

// Data table
inline constexpr QRgb buttonDetail = 0xFF15803D;
inline constexpr QRgb buttonEdit = adminBar;
inline constexpr QRgb buttonDelete = 0xFFB91C1C;
inline constexpr QRgb buttonConfirm = buttonDetail;  // "Yes" of confirmation dialogs
inline constexpr QRgb tableHeader = 0xFF1E293B;
inline constexpr QRgb tableRow = surface;
inline constexpr QRgb tableRowAlternate = surfaceAlternate;
inline constexpr QRgb tableBorder = 0xFF334155;
inline constexpr QRgb tableButtonDisabled = 0x1FFFFFFF;  // white at 12 %
inline constexpr QRgb tableLoadingCover = 0xB3111827;  // the background at 70 %
inline constexpr QRgb tableFilter = background;  // filter-row text boxes
inline constexpr QRgb tableHeaderText = 0xFFE2E8F0;
inline constexpr QRgb tableSelection = 0x333B82F6;  // accent at 20 %
inline constexpr QRgb lendLate = danger;  // the icon of a late lend's mark
inline constexpr QRgb lendDueSoon = snackbarWarning;  // the icon of a lend due soon

// Circulation desk
inline constexpr QRgb attention = snackbarWarning;  // a notice staff must act on: a hold made ready
inline constexpr QRgb attentionText = appBar;  // dark text on it, about 9:1

// Catalogue
inline constexpr QRgb card = surface;
inline constexpr QRgb coverPlaceholder = 0xFF334155;
inline constexpr QRgb cardHover = subtleHover;  // a book card under the pointer
inline constexpr QRgb cardPressed = 0x29FFFFFF;
inline constexpr QRgb coverTrack = 0x33FFFFFF;  // unfilled part of a cover's byte progress
inline constexpr QRgb noCoverIcon = 0xFF64748B;
inline constexpr QRgb searchField = surface;
inline constexpr QRgb searchButton = primary;
inline constexpr QRgb dialogBarrier = 0x8C000000;  // dims the window behind a dialog
inline constexpr QRgb dialog = surface;
inline constexpr QRgb dialogBadge = snackbarHelp;  // the round "question" badge
inline constexpr QRgb divider = tableBorder;

// Account menu and scroll bars
inline constexpr QRgb menuEntryHighlight = primary;  // entry under the pointer or picked with the arrow keys
inline constexpr QRgb scrollBarTrack = 0xFF1E293B;
inline constexpr QRgb scrollBarHandle = 0xFF94A3B8;  // about 5:1 against the track
inline constexpr QRgb scrollBarHandleHover = 0xFFCBD5E1;
// The data table's bars keep a quieter handle, without a hover colour.
inline constexpr QRgb tableScrollBarHandle = 0xFF64748B;
// Older names the data table still spells.
inline constexpr QRgb scrollTrack = scrollBarTrack;
inline constexpr QRgb scrollHandle = tableScrollBarHandle;

// The colour of a token, for APIs that take a QColor.
inline QColor of(QRgb token)
{
    return QColor::fromRgba(token);
}
// "#AARRGGBB"-free CSS text of a token for style sheets: rgba(r, g, b, a).
QString css(QRgb token);
}  // namespace color

namespace radius {
inline constexpr int small = 4;
inline constexpr int accountButton = 6;
inline constexpr int button = 8;
inline constexpr int card = 8;
inline constexpr int field = 8;
inline constexpr int appBar = 10;  // admin app bar, carousel slides, selected sidebar item
inline constexpr int sidebarNarrow = 20;
inline constexpr int table = 10;
inline constexpr int tableCorner = 15;  // the data table's outer corners
inline constexpr int round = 17;  // round icon buttons of 34

// Catalogue
inline constexpr int cover = 10;  // book cards, covers, title strips, category cards
inline constexpr int dialog = 12;
inline constexpr int searchBar = field;
}  // namespace radius

namespace space {
inline constexpr int hairline = 2;
inline constexpr int tiny = 4;
inline constexpr int small = 8;
inline constexpr int medium = 12;
inline constexpr int large = 16;
inline constexpr int card = 20;  // card padding
inline constexpr int screen = 10;  // admin inner-area margins
inline constexpr int compact = 6;  // inside small text buttons and the account button
inline constexpr int textButtonSide = 10;  // beside a title-bar text button's label
inline constexpr int menuEntrySide = 24;  // beside an account-menu entry's text

// Catalogue
inline constexpr int cardGap = tiny;  // around each book card in a grid cell
inline constexpr int coverText = small;  // title below a cover
inline constexpr int detailGap = small;  // between the parts of a book's view
inline constexpr int dialogPadding = 24;
inline constexpr int headingGap = card;  // above a category's heading
}  // namespace space

namespace font {
inline constexpr int small = 12;  // field labels, messages
inline constexpr int body = 14;  // application default
inline constexpr int field = 15;  // entered text
inline constexpr int large = 16;
inline constexpr int heading = 20;  // app-bar titles, subtitles
inline constexpr int title = 22;
inline constexpr int display = 26;  // "Silverbrook Library" on the account cards
inline constexpr int pageHeading = 24;  // "Lend List"
inline constexpr const char* family = "Open Sans";

// Catalogue
inline constexpr int cardTitle = body;
inline constexpr int categoryName = 18;
inline constexpr int detailTitle = pageHeading;
inline constexpr int detailFact = large;
inline constexpr int detailDescription = field;
inline constexpr int dialogHeading = 18;
inline constexpr int noCover = 13;
inline constexpr int searchIcon = 24;
}  // namespace font

// Scroll bars and the window's smallest size
namespace size {
inline constexpr int scrollBar = 12;  // thickness
inline constexpr int scrollBarHandleMinimum = 32;  // length
inline constexpr int tableScrollBar = 10;  // the data table's bars are thinner
inline constexpr int tableScrollBarHandleMinimum = 45;  // one table row
inline constexpr int fieldBox = 56;  // least height of a field's outlined box
inline constexpr int menuEntry = 48;  // height of an account-menu entry
inline constexpr int actionButton = 50;  // height of a form's full-size buttons
inline constexpr int accountLabelMaximum = 100;  // longer names are elided (the smallest window)
inline constexpr int questionBadge = 56;  // the round badge over a question dialog
inline constexpr int dialogButton = 40;  // height of a question dialog's buttons
// Small enough for a half-screen window, large enough for every title bar whole.
inline constexpr int windowMinimumWidth = 740;
inline constexpr int windowMinimumHeight = 480;
inline constexpr int accountLabelWidest = 320;  // the most a wider window gives the name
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
inline constexpr int leaveBlankFont = font::small;
inline constexpr QRgb leaveBlankColor = color::textMuted;  // the grey "leave it blank" line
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
inline constexpr QRgb cancelButton = 0xFF475569;
inline constexpr int dialogWidth = 400;  // scaled by the window's size class
inline constexpr int dialogButtonHeight = 38;
// The list pages' search box and add button
inline constexpr int listControlHeight = 44;  // the search box and the add button
inline constexpr int listIconSize = 20;
}  // namespace Theme::adminShell
