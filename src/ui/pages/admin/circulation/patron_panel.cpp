/*
 * Shows who is at the desk, any block on them, and one list with their open lends followed by the
 * holds ready for them. show rewrites the panel from its arguments on each call and keeps no copy
 * of the patron, so a change is seen only when it is called again. The constructor uses it too, to
 * start in the empty state, and does so last because it touches every widget.
 */
#include "ui/pages/admin/circulation/patron_panel.h"

#include "core/helper/long_date.h"
#include "ui/pages/admin/circulation/desk_line_list.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Parts that are missing are left out, and a lend without a book title reads "A book". Late is
// tested before due soon, so a line carries one of them at most. The state is written out as well
// as coloured by show, so it can be read without the colour.
QString lendText(const PatronLend& held)
{
    const Lend& lend = held.lend;
    QString text = lend.book && lend.book->title ? *lend.book->title : QObject::tr("A book");
    if (lend.copy)
        text += QStringLiteral(" (") + lend.copy->barcode + QLatin1Char(')');
    if (lend.dueDate)
        text += QObject::tr(" · due %1").arg(longDate(*lend.dueDate));
    if (held.late)
        text += QObject::tr(" · Late");
    else if (held.dueSoon)
        text += QObject::tr(" · Due soon");
    return text;
}

}  // namespace

PatronPanel::PatronPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deskPatron"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::space::small);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("deskPatronName"));
    QFont heading = m_name->font();
    heading.setPixelSize(Theme::font::heading);
    heading.setWeight(QFont::DemiBold);
    m_name->setFont(heading);
    m_name->setWordWrap(true);
    m_card = new QLabel(this);
    m_card->setObjectName(QStringLiteral("deskPatronCard"));
    m_block = new QLabel(this);
    m_block->setObjectName(QStringLiteral("deskPatronBlock"));
    m_block->setWordWrap(true);
    QPalette warning = m_block->palette();
    warning.setColor(QPalette::WindowText, Theme::color::of(Theme::color::danger));
    m_block->setPalette(warning);
    m_lends = deskLineList(QStringLiteral("deskPatronLends"), tr("Open lends"), this);
    column->addWidget(m_name);
    column->addWidget(m_card);
    column->addWidget(m_block);
    column->addWidget(m_lends, 1);
    show(std::nullopt, std::nullopt);
}

// Fills the panel; unlike QWidget's show() it does not make the panel itself visible.
void PatronPanel::show(const std::optional<PatronAtDesk>& patron, const std::optional<QString>& block)
{
    // Cleared before either branch, since the lends and holds below are only ever appended.
    m_lends->clear();
    if (!patron) {
        m_name->setText(tr("No patron at the desk"));
        m_card->setText(tr("Scan a card to lend; scan a book with no patron to check it in."));
        m_block->clear();
        m_block->hide();
        m_lends->hide();  // the session list takes the room
        return;
    }
    // Undoes the hide of the empty state when a patron follows it.
    m_lends->show();
    m_name->setText(patron->patron.name.value_or(QString()));
    // The email stands in for a missing card number, and with neither the line is blank.
    m_card->setText(
        patron->patron.card ? tr("Card %1").arg(*patron->patron.card) : patron->patron.email.value_or(QString()));
    m_block->setText(block.value_or(QString()));
    m_block->setVisible(block.has_value());
    if (patron->lends.empty())
        m_lends->addItem(tr("No books out"));
    for (const PatronLend& held : patron->lends) {
        // Giving the list as parent appends the item and hands it over, so there is no separate
        // add or delete.
        auto* item = new QListWidgetItem(lendText(held), m_lends);
        if (held.late || held.dueSoon)
            item->setForeground(Theme::color::of(held.late ? Theme::color::lendLate : Theme::color::lendDueSoon));
    }
    // Holds that are not ready, or that came without their book, are passed over. A patron with no
    // lends and one ready hold sees "No books out" and then the hold.
    for (const Hold& hold : patron->holds)
        if (hold.isReady() && hold.book) {
            QString text = tr("Hold ready: %1").arg(hold.book->title);
            if (hold.copy)
                text += QStringLiteral(" (") + hold.copy->barcode + QLatin1Char(')');
            if (hold.pickupUntil)
                text += tr(" · keep until %1").arg(longDate(*hold.pickupUntil));
            auto* item = new QListWidgetItem(text + tr(" · scan the copy to lend it"), m_lends);
            item->setBackground(Theme::color::of(Theme::color::attention));
            item->setForeground(Theme::color::of(Theme::color::attentionText));
        }
}
