#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QLabel>

// Code points of the Material Icons font used by the program.
namespace MaterialIcon {
inline constexpr char16_t minimize = 0xe931;
inline constexpr char16_t maximize = 0xe3c6;  // crop_square
inline constexpr char16_t restore = 0xe3e0;  // filter_none
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t chevronLeft = 0xe5cb;
inline constexpr char16_t arrowDropDown = 0xe5c5;
inline constexpr char16_t menu = 0xe5d2;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t clear = 0xe14c;
inline constexpr char16_t calendarToday = 0xe935;
// Catalogue.
inline constexpr char16_t search = 0xe8b6;
inline constexpr char16_t menuBook = 0xea19;
inline constexpr char16_t arrowForward = 0xe5c8;
inline constexpr char16_t helpOutline = 0xe8fd;
// Field icons.
inline constexpr char16_t mailOutline = 0xe0e1;
inline constexpr char16_t mail = 0xe0be;
inline constexpr char16_t bookmark = 0xe866;
inline constexpr char16_t event = 0xe878;
inline constexpr char16_t key = 0xe73c;
inline constexpr char16_t lock = 0xe897;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t locationPin = 0xe0c8;
// Administration sidebar and list pages (also menuBook, arrowForward and search above).
inline constexpr char16_t category = 0xe574;
inline constexpr char16_t editNote = 0xe745;
inline constexpr char16_t peopleOutline = 0xe7fc;
inline constexpr char16_t newspaper = 0xeb81;
inline constexpr char16_t localLibrary = 0xe54b;
inline constexpr char16_t dashboard = 0xe871;
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t help = 0xe887;
// The list pages' row buttons, drawn compact on a narrow window.
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t deleteBin = 0xe872;  // "delete"
inline constexpr char16_t cancel = 0xe5c9;
inline constexpr char16_t assignmentReturn = 0xe860;
// The lend tables' marks: late, due soon.
inline constexpr char16_t error = 0xe000;
inline constexpr char16_t schedule = 0xe8b5;
// The library address (a server).
inline constexpr char16_t dns = 0xe875;
}  // namespace MaterialIcon

// Registers the icon font with the application (once); returns its font at a pixel size.
QFont materialIconFont(int pixelSize);
// Registers the icon font now, from any thread, so that the first icon made need not.
void prepareIconFont();

// A label that shows one icon glyph.
class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(char16_t glyph, int pixelSize, QColor color, QWidget* parent = nullptr);
    char16_t glyph() const { return m_glyph; }
    void setGlyph(char16_t glyph);

private:
    char16_t m_glyph;
};
