/*
 * Gives the whole application its dark look from the tokens in theme.h. applyDark sets the Fusion
 * style, a palette, the default font and one style sheet, in that order. The sheet comes from
 * style::application, which has buildSheet replace each "@name" in the rules with the text
 * sheetTokens holds for it, and keeps the result. Widgets join in through setRole, which stores a
 * "role" property that the rules select on, or through their object names. A new role therefore
 * needs an enumerator, a name in roleName and a rule that spells the same name.
 */
#include "ui/theme/theme.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace Theme {

// The alpha is written as a number from 0 to 255, as Qt style sheets read it, and not as the
// fraction web CSS uses: 0x14FFFFFF becomes "rgba(255, 255, 255, 20)".
QString color::css(QRgb token)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(token))
        .arg(qGreen(token))
        .arg(qBlue(token))
        .arg(qAlpha(token));
}

namespace {

// Every name the application style sheet may use, with its CSS text: each token of the
// lists in theme.h under its own name, and the few values derived from tokens. The sheet
// below writes "@name" where a token goes, so each rule reads as CSS.
QHash<QString, QString> sheetTokens()
{
    // Lengths are keyed with their kind in front, because the kinds share names: radius.small is
    // 4px, space.small 8px and font.small 12px. Colours have no prefix, so a rule says "@text" but
    // "@radius.button".
    const auto px = [](int value) { return QString::number(value) + QStringLiteral("px"); };
    // lighter(115) raises the colour's HSV value by 15 % and leaves its alpha alone. For neutral,
    // 0xFF475569, the strongest channel goes from 105 to about 121. The results are stored as
    // neutralHover, dangerButtonHover and confirmHover, so changing a fill changes its hover
    // colour too.
    const auto hoverOf = [](QRgb fill) { return color::css(color::of(fill).lighter(115).rgba()); };
    QHash<QString, QString> tokens;
// The constant color::name is read instead of the list's value, because a value may itself be a
// token's name: buttonDisabled is listed as surface, and that bare name resolves only inside
// namespace color.
#define SILVERBROOK_SHEET_COLOR(name, value) tokens.insert(QStringLiteral(#name), color::css(color::name));
    SILVERBROOK_THEME_COLOR_TOKENS(SILVERBROOK_SHEET_COLOR)
#undef SILVERBROOK_SHEET_COLOR
#define SILVERBROOK_SHEET_LENGTH(kind, name) tokens.insert(QStringLiteral(#kind "." #name), px(kind::name));
#define SILVERBROOK_SHEET_RADIUS(name, value) SILVERBROOK_SHEET_LENGTH(radius, name)
#define SILVERBROOK_SHEET_SPACE(name, value) SILVERBROOK_SHEET_LENGTH(space, name)
#define SILVERBROOK_SHEET_FONT(name, value) SILVERBROOK_SHEET_LENGTH(font, name)
#define SILVERBROOK_SHEET_SIZE(name, value) SILVERBROOK_SHEET_LENGTH(size, name)
    SILVERBROOK_THEME_RADIUS_TOKENS(SILVERBROOK_SHEET_RADIUS)
    SILVERBROOK_THEME_SPACE_TOKENS(SILVERBROOK_SHEET_SPACE)
    SILVERBROOK_THEME_FONT_TOKENS(SILVERBROOK_SHEET_FONT)
    SILVERBROOK_THEME_SIZE_TOKENS(SILVERBROOK_SHEET_SIZE)
#undef SILVERBROOK_SHEET_SIZE
#undef SILVERBROOK_SHEET_FONT
#undef SILVERBROOK_SHEET_SPACE
#undef SILVERBROOK_SHEET_RADIUS
#undef SILVERBROOK_SHEET_LENGTH

    // Derived values: a question button's fill under the pointer, a badge's round corners.
    for (const auto& [name, fill] : {std::pair{QStringLiteral("neutral"), color::neutral},
             std::pair{QStringLiteral("dangerButton"), color::dangerButton},
             std::pair{QStringLiteral("confirm"), color::confirm}})
        tokens.insert(name + QStringLiteral("Hover"), hoverOf(fill));
    // Half of the badge's size, 56 / 2 = 28px, turns a square of that size into a circle. Deriving
    // it here keeps the two in step when size::questionBadge changes. The name must not also
    // appear in the radius list, since this insert would replace that entry.
    tokens.insert(QStringLiteral("radius.questionBadge"), px(size::questionBadge / 2));
    return tokens;
}

// The rules, by component. A widget is matched by a role (set with style::setRole)
// or by its object name, scoped by its class where a name is common.
const char* const rules =
    // Scroll bars, wherever a list scrolls: Fusion draws the handle barely lighter than
    // its groove on this palette, so the handle is drawn to be told from its track.
    "QScrollBar { background: @scrollBarTrack; border: none; margin: 0; }"
    "QScrollBar:vertical { width: @size.scrollBar; }"
    "QScrollBar:horizontal { height: @size.scrollBar; }"
    "QScrollBar::handle { background: @scrollBarHandle; border-radius: @radius.small; margin: @space.hairline; }"
    "QScrollBar::handle:vertical { min-height: @size.scrollBarHandleMinimum; }"
    "QScrollBar::handle:horizontal { min-width: @size.scrollBarHandleMinimum; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: @scrollBarHandleHover; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"

    // Buttons
    "QPushButton[role=\"primary\"], QPushButton[role=\"primaryCompact\"] { background: @primary; color: @white;"
    " border: none; border-radius: @radius.button; padding: 0 @space.large; font-size: @font.field; }"
    "QPushButton[role=\"primaryCompact\"] { font-size: @font.body; font-weight: 600; }"
    "QPushButton[role=\"primary\"]:hover, QPushButton[role=\"primaryCompact\"]:hover { background: @primaryHover; }"
    // A disabled action stays readable (its reason is said beside it).
    "QPushButton[role=\"primary\"]:disabled, QPushButton[role=\"primaryCompact\"]:disabled,"
    " QPushButton[role=\"neutral\"]:disabled {"
    " background: @buttonDisabled; color: @buttonTextDisabled; border: 1px solid @tableBorder; }"
    "QPushButton[role=\"neutral\"], QPushButton[role=\"danger\"], QPushButton[role=\"confirm\"] { color: @white;"
    " border: none; border-radius: @radius.button; padding: 0 @space.large; font-size: @font.body; }"
    "QPushButton[role=\"neutral\"] { background: @neutral; }"
    "QPushButton[role=\"neutral\"]:hover { background: @neutralHover; }"
    "QPushButton[role=\"danger\"] { background: @dangerButton; }"
    "QPushButton[role=\"danger\"]:hover { background: @dangerButtonHover; }"
    "QPushButton[role=\"confirm\"] { background: @confirm; }"
    "QPushButton[role=\"confirm\"]:hover { background: @confirmHover; }"
    "QPushButton[role=\"link\"] { color: @linkStrong; border: none; padding: @space.tiny; }"
    // A link with the keyboard on it has the account button's ring, and only then; the
    // ring's room comes out of the padding, so the link keeps its size.
    "QPushButton[role=\"barLink\"] { border: @space.hairline solid transparent;"
    " padding: @space.tiny @space.textButtonSide; color: @link; background: transparent;"
    " border-radius: @radius.small; outline: none; }"
    "QPushButton[role=\"barLink\"]:hover { background: @linkHover; }"
    "QPushButton[role=\"barLink\"]:focus { border-color: @accent; }"
    "BackButton { border: none; border-radius: @radius.round; color: @text; background: transparent; }"
    "BackButton:hover { background: @iconButtonHover; }"
    "AuthScreen QPushButton#backButton { text-align: left; padding: @space.tiny 0; }"

    // Title bars: the account button takes its fill from its bar
    "QPushButton#accountButton { color: @text; border: @space.hairline solid transparent;"
    " border-radius: @radius.accountButton; padding: 0 @space.compact 0 @space.medium; outline: none; }"
    "QPushButton#accountButton:focus { border-color: @accent; }"
    "QLabel#accountLabel { color: @text; background: transparent; }"
    "QMenu#accountMenu { background: @menuBackground; border: 1px solid @menuBorder; }"
    "QMenu#accountMenu::item { height: @size.menuEntry; padding: 0 @space.menuEntrySide; color: @text;"
    " background: transparent; }"
    "QMenu#accountMenu::item:selected { background: @menuEntryHighlight; color: @white; }"
    "AdminAppbar QToolButton#drawerButton { color: @white; border: none; }"
    "AdminAppbar QLabel#title { color: @white; background: transparent; }"

    // Fields
    "QLineEdit[role=\"fieldEditor\"], QPlainTextEdit[role=\"fieldEditor\"], QPushButton[role=\"fieldEditor\"] {"
    " color: @fieldText; background: transparent; border: none; font-size: @font.field; }"
    "QPlainTextEdit[role=\"fieldEditor\"] QScrollBar { background: transparent; }"
    "QPushButton[role=\"fieldEditor\"] { text-align: left; padding: 0; }"
    "QLineEdit[role=\"fieldEditor\"][echoMode=\"2\"] { lineedit-password-character: 8226; }"
    "QLabel#fieldLabel { color: @fieldLabel; font-size: @font.small; background: transparent; }"
    "QLabel#fieldMessage { color: @danger; font-size: @font.small; }"
    "QLabel#addressOutcome { color: @text; }"
    "QLabel#addressOutcome[problem=\"true\"] { color: @danger; }"
    "QLabel#importMessage[problem=\"true\"] { color: @danger; }"
    "QToolButton#calendarButton { color: @fieldIcon; border: none; background: transparent; }"
    "QFrame#searchMenu { background: @menuBackground; border: 1px solid @menuBorder; border-radius: @radius.card; }"
    "SearchBar QLineEdit#searchField { background: @searchField; color: @text; border: none;"
    " padding: 0 @space.large; border-top-left-radius: @radius.searchBar;"
    " border-bottom-left-radius: @radius.searchBar; font-size: @font.field; }"
    "SearchBar QToolButton#searchButton { background: @searchButton; color: @white; border: none;"
    " border-top-right-radius: @radius.searchBar; border-bottom-right-radius: @radius.searchBar; }"
    "#listSearch { background: @surface; border: 1px solid @fieldBorder; border-radius: @radius.field; }"
    "#listSearch QLineEdit { background: transparent; border: none; color: @fieldText; font-size: @font.field; }"

    // The data tables: the list pages' and every other table of records (the import's)
    "QTableView[role=\"dataTable\"] { background: @tableRow; alternate-background-color: @tableRowAlternate;"
    " color: @text; border: none; selection-background-color: @tableSelection; selection-color: @text;"
    " outline: 0; }"
    "QTableView[role=\"dataTable\"]::item { padding: 0 @space.small; border: none; }"
    "QTableView[role=\"dataTable\"] QHeaderView { background: @tableHeader; border: none; }"
    "QTableView[role=\"dataTable\"] QHeaderView::section { background: @tableHeader; color: @tableHeaderText;"
    " border: none; padding: 0 @space.small; font-weight: bold; }"
    "QTableView[role=\"dataTable\"] QTableCornerButton::section { background: @tableHeader; border: none; }"
    "QTableView[role=\"dataTable\"] QScrollBar { background: @scrollBarTrack; border: none; }"
    "QTableView[role=\"dataTable\"] QScrollBar:vertical { width: @size.tableScrollBar; }"
    "QTableView[role=\"dataTable\"] QScrollBar:horizontal { height: @size.tableScrollBar; }"
    "QTableView[role=\"dataTable\"] QScrollBar::handle { background: @tableScrollBarHandle;"
    " border-radius: @radius.small; }"
    "QTableView[role=\"dataTable\"] QScrollBar::handle:vertical { min-height: @size.tableScrollBarHandleMinimum; }"
    "QTableView[role=\"dataTable\"] QScrollBar::handle:horizontal { min-width: @size.tableScrollBarHandleMinimum; }"
    "QLineEdit#datatableFilter { background: @tableFilter; color: @text; border: 1px solid @tableBorder;"
    " border-radius: @radius.small; padding: 0 @space.small; font-size: @font.body; }"
    "QLineEdit#datatableFilter:focus { border-color: @accent; }"
    "#datatableFailure { background: @tableHeader; border-top: 1px solid @tableBorder; }"
    "#datatableFailureText { color: @danger; font-size: @font.body; }"
    "#datatableTryAgain { background: @primary; color: @white; border: none; border-radius: @radius.small;"
    " padding: @space.tiny @space.medium; }"
    "#datatableTryAgain:hover { background: @primaryHover; }"
    "#datatableLoading { background: @tableLoadingCover; }"
    "#datatableLoading QLabel { color: @text; font-size: @font.large; }"
    "QLabel#datatableEmpty { color: @text; font-size: @font.body; background: transparent; }"

    // Cards and dialogs
    "QFrame#authCard { background: @authCard; border-radius: @radius.card; }"
    "#busyCover { background: @authBusyCover; border-radius: @radius.card; }"
    "#CategoryCard { background: @card; border-radius: @radius.cover; }"
    "CategoryCard QPushButton#seeAll { background: transparent; color: @link; border: none; padding: @space.small; }"
    "CategoryCard QPushButton#seeAll:hover { background: @linkHover; }"
    "QFrame#questionPanel { background: @dialog; border-radius: @radius.dialog; }"
    "QLabel#questionBadge { background: @dialogBadge; color: @white; border-radius: @radius.questionBadge; }"
    "QLabel#questionTitle { font-size: @font.heading; font-weight: 600; }"
    "QLabel#questionDescription { font-size: @font.body; }"
    "AwesomeSnackbarContent QLabel#title, AwesomeSnackbarContent QLabel#message,"
    " AwesomeSnackbarContent QLabel#bottom { color: @white; background: transparent; }"
    "AwesomeSnackbarContent QToolButton#close { border: none; background: transparent; }"
    "QFrame#undoSnackbar { background: @undoSnackbar; border-radius: @radius.card; }"
    "QLabel#undoSnackbarText { color: @white; font-size: @font.body; background: transparent; }"

    // Headings, notes and lines on screens
    "QLabel#lendHeading { font-size: @font.pageHeading; font-weight: bold; color: @text; }"
    "QLabel#notFoundTitle { font-size: @font.title; font-weight: 600; }"
    "QLabel#importHeading { font-size: @font.heading; font-weight: 600; }"
    "QLabel#borrowReason { color: @textMuted; font-size: @font.body; }"
    "QLabel#leaveBlankNote { color: @leaveBlank; font-size: @font.leaveBlank; }"
    "QLabel[role=\"attention\"] { background: @attention; color: @attentionText; border-radius: @radius.card;"
    " padding: @space.small @space.medium; font-size: @font.heading; font-weight: 600; }"
    "QLabel[role=\"attention\"][compact=\"true\"] { padding: @space.tiny @space.small; font-size: @font.body; }"
    "QFrame#divider { background: @divider; }";

// Each "@name" (letters and dots) is replaced by its token's value. Scanned by hand:
// this runs before the first paint, and a regular expression here would load and
// compile the pattern engine for one pass over a fixed text.
QString buildSheet()
{
    // The table is needed for this one pass only and is dropped on return; the finished sheet
    // holds copies of its texts.
    const QHash<QString, QString> tokens = sheetTokens();
    // Read as Latin-1, each byte of the rules becomes one character, so a character outside
    // Latin-1 cannot be written there directly. The password bullet is given by its number, 8226,
    // instead.
    const QString sheet = QString::fromLatin1(rules);
    // A name runs as far as letters and dots go, so a token has to be followed by something else,
    // such as a space or a semicolon. A digit, hyphen or underscore in a token's name would cut it
    // short here, and the lookup would miss it.
    const auto isNameChar = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.'; };
    QString built;
    // The result outgrows the source, as "@text" with 5 characters turns into "rgba(243, 244, 246,
    // 255)" with 24. Twice the size is only an estimate that saves reallocations; the string still
    // grows if it needs more.
    built.reserve(sheet.size() * 2);
    // Everything before this position has already been copied or replaced in built. Each branch of
    // the loop moves it past the '@' just handled, which is what makes the search advance and end.
    qsizetype from = 0;
    for (qsizetype at = sheet.indexOf(u'@'); at >= 0; at = sheet.indexOf(u'@', from)) {
        qsizetype end = at + 1;
        while (end < sheet.size() && isNameChar(sheet.at(end)))
            ++end;
        // No name character follows, so the pending text is copied with the '@' included, and the
        // search goes on behind it.
        if (end == at + 1) {  // a lone '@' stays as it is
            built += QStringView(sheet).mid(from, end - from);
            from = end;
            continue;
        }
        // The name without its '@': with the '@' at 10 and the end at 15, the four characters from
        // 11 to 14 are looked up. Case counts, as the keys are the tokens' own spellings.
        const auto value = tokens.constFind(sheet.mid(at + 1, end - at - 1));
        // A misspelt token stops a debug build here. Where asserts are compiled out, the name is
        // replaced with nothing, so the rule loses that value while the rest of the sheet is still
        // built.
        Q_ASSERT_X(value != tokens.constEnd(), "Theme::style", "the style sheet names a token it does not know");
        // First the plain text between the previous token and this one, then the value, so the
        // rules keep their order. That order matters: between selectors of equal weight, the later
        // rule wins.
        built += QStringView(sheet).mid(from, at - from);
        built += value != tokens.constEnd() ? *value : QString();
        from = end;
    }
    // The text after the last token; without this the closing part of the final rule would be
    // lost.
    built += QStringView(sheet).mid(from);
    return built;
}

// These strings have to match the [role="..."] selectors in the rules letter for letter, since
// nothing checks them: a name without a rule just leaves the widget with the plain look. The
// switch has no default, so a compiler that warns about unhandled enumerators can point out a role
// added without a name.
QString roleName(style::Role role)
{
    switch (role) {
    case style::Role::primary:
        return QStringLiteral("primary");
    case style::Role::primaryCompact:
        return QStringLiteral("primaryCompact");
    case style::Role::neutral:
        return QStringLiteral("neutral");
    case style::Role::danger:
        return QStringLiteral("danger");
    case style::Role::confirm:
        return QStringLiteral("confirm");
    case style::Role::link:
        return QStringLiteral("link");
    case style::Role::barLink:
        return QStringLiteral("barLink");
    case style::Role::fieldEditor:
        return QStringLiteral("fieldEditor");
    case style::Role::attention:
        return QStringLiteral("attention");
    case style::Role::dataTable:
        return QStringLiteral("dataTable");
    }
    // Reached only by a value that is not one of the enumerators; the null string matches none of
    // the role selectors above.
    return {};
}

}  // namespace

void style::setRole(QWidget& widget, Role role)
{
    // The property's name is the one the selectors test. A widget holds one role at a time, so a
    // second call replaces the first. The call only stores the value and does not polish the
    // widget again, so a widget already polished does not pick up a new role from this alone.
    widget.setProperty("role", roleName(role));
}

const QString& style::application()
{
    // A function-local static is initialised once, even if several threads arrive together. The
    // returned reference stays valid until the program's statics are destroyed, and later calls
    // cost no rebuild.
    static const QString sheet = buildSheet();
    return sheet;
}

QFont applicationFont()
{
    // The size is set in pixels, the unit the sheet's font sizes also use, so text with and
    // without a font rule keeps its proportions. If the family is not installed, Qt picks a
    // substitute at the same pixel size.
    QFont font(QString::fromLatin1(font::family));
    font.setPixelSize(font::body);
    return font;
}

void applyDark(QApplication& app)
{
    // Fusion draws from the palette alone, so the system theme cannot turn it light.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Shared by window text, entered text and tooltips, so these stay the same colour.
    const QColor text = color::of(color::text);
    QPalette p;
    // setColor without a group writes the active, inactive and disabled groups alike. These
    // general colours must therefore come before the two disabled ones below, which they would
    // otherwise overwrite.
    p.setColor(QPalette::Window, color::of(color::background));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, color::of(color::surface));
    p.setColor(QPalette::AlternateBase, color::of(color::surfaceAlternate));
    p.setColor(QPalette::Text, text);
    // Fusion fills a push button with this colour, so a button without a role or a rule of its own
    // still appears in the primary blue with white text.
    p.setColor(QPalette::Button, color::of(color::primary));
    p.setColor(QPalette::ButtonText, color::of(color::white));
    // The selection colour where no rule says otherwise. Tables with the dataTable role replace it
    // with the translucent tableSelection and keep the normal text colour.
    p.setColor(QPalette::Highlight, color::of(color::primary));
    p.setColor(QPalette::HighlightedText, color::of(color::white));
    p.setColor(QPalette::ToolTipBase, color::of(color::appBar));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, color::of(color::textMuted));
    p.setColor(QPalette::Link, color::of(color::link));
    // Only entered text and button text get a dimmer disabled colour. WindowText is not
    // overridden, so a disabled label drawn from the palette keeps the full text colour.
    p.setColor(QPalette::Disabled, QPalette::Text, color::of(color::textDisabled));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, color::of(color::buttonTextDisabled));
    // The palette is handed over once it is complete, so widgets see one change and not one for
    // each colour.
    app.setPalette(p);

    app.setFont(applicationFont());

    // With a sheet set, Qt draws what the rules cover and leaves the rest to the Fusion style and
    // palette chosen above, so both layers are needed. An application-wide sheet also reaches
    // widgets created later, which is why screens need no sheet of their own.
    app.setStyleSheet(style::application());
}

}  // namespace Theme
