/*
 * Joins a text field and an icon button into one search box and reports edits through the changed
 * signal. The constructor fixes the height of both parts but not the overall width, which
 * fitToWindow sets from the window's scale.
 */
#include "ui/widgets/card/search_bar.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

SearchBar::SearchBar(QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    setObjectName(QStringLiteral("SearchBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // With no gap, the field's rounded left corners and the button's rounded right corners read as
    // one shape.
    row->setSpacing(0);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Search"));
    m_field->setAccessibleName(tr("Search"));
    m_field->setFixedHeight(barHeight);
    // The first arg call fills %1 and %2 together, and each later call fills the lowest number
    // left, so the order of the calls matters. The radius replaces both uses of %4.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; padding: 0 %3px;"
                                          " border-top-left-radius: %4px; border-bottom-left-radius: %4px;"
                                          " font-size: %5px; }")
                               .arg(Theme::color::css(Theme::color::searchField), Theme::color::css(Theme::color::text))
                               .arg(Theme::space::large)
                               .arg(Theme::radius::searchBar)
                               .arg(Theme::font::field));
    m_button->setObjectName(QStringLiteral("searchButton"));
    m_button->setAccessibleName(tr("Search"));
    m_button->setFixedSize(barHeight + Theme::space::small, barHeight);
    m_button->setFont(materialIconFont(Theme::font::searchIcon));
    m_button->setText(QString(QChar(MaterialIcon::search)));
    m_button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: none;"
                       " border-top-right-radius: %3px; border-bottom-right-radius: %3px; }")
            .arg(Theme::color::css(Theme::color::searchButton), Theme::color::css(Theme::color::white))
            .arg(Theme::radius::searchBar));
    row->addWidget(m_field, 1);
    row->addWidget(m_button);
    // textChanged also fires when code sets the text, so changed is not limited to typing.
    connect(m_field, &QLineEdit::textChanged, this, &SearchBar::changed);
}

void SearchBar::fitToWindow()
{
    // The cast drops any fraction, so 300.8 would become 300. The width stays fixed until the next
    // call, so call this again when the window's scale changes.
    setFixedWidth(int(Responsive(this).scale(barWidth)));
}
