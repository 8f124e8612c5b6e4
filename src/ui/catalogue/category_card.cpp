/*
 * Lays out a fixed-height card: a top row holds the name and the button, and a CoverStrip made
 * from the category's books sits below. The constructor does all the building, and afterwards the
 * card only turns a click on the button into a signal.
 */
#include "ui/catalogue/category_card.h"

#include "ui/catalogue/cover_strip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/support/elided_label.h"
#include "ui/widgets/support/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

CategoryCard::CategoryCard(ImageStore& images, const CategoryModel& category, QWidget* parent)
    : QFrame(parent)
    , m_category(category)
{
    setObjectName(QStringLiteral("CategoryCard"));
    setFixedHeight(cardHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::space::medium, Theme::space::tiny, Theme::space::medium, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // At most two lines, a longer name cut with an ellipsis (the whole name in its tooltip).
    m_name = new ElidedLabel(category.name.value_or(QString()), 2, this);
    m_name->setObjectName(QStringLiteral("categoryName"));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(Theme::font::categoryName);
    m_name->setFont(nameFont);
    header->addWidget(m_name, 1);

    m_seeAll = new QPushButton(tr("See All"), this);
    m_seeAll->setObjectName(QStringLiteral("seeAll"));
    m_seeAll->setCursor(Qt::PointingHandCursor);
    m_seeAll->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
    QPixmap arrow(Theme::font::large * 2, Theme::font::large * 2);
    // A new pixmap's contents are undefined, so it is cleared before the glyph is drawn.
    arrow.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must let go of the pixmap before the icon
        // is made from it.
        QPainter painter(&arrow);
        painter.setFont(materialIconFont(Theme::font::large * 2));
        painter.setPen(Theme::color::of(Theme::color::link));
        painter.drawText(arrow.rect(), Qt::AlignCenter, QString(QChar(MaterialIcon::arrowForward)));
    }
    m_seeAll->setIcon(QIcon(arrow));
    header->addWidget(m_seeAll, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // A category without loaded books gives an empty strip.
    std::vector<Book> books;
    if (category.books)
        books = category.books->records;
    m_strip = new CoverStrip(images, std::move(books), this);
    column->addWidget(m_strip);
    column->addStretch();
    // The slug comes from the card's own copy, since the constructor's argument may be gone by the
    // time of a click; a missing slug is sent as an empty text.
    connect(m_seeAll, &QPushButton::clicked, this, [this] { Q_EMIT seeAll(m_category.slug.value_or(QString())); });
}
