#include "ui/catalogue/search_bar.h"
#include "ui/context/desk_screen.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Its size is fixed. A text-only tool button's own size hint pads the text with two
// spaces of its font; the icon font has no space, so asking would load a fallback
// font that nothing draws, before the first paint.
class SearchButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSizeHint() const override { return minimumSize(); }
};

}  // namespace

SearchBar::SearchBar(QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_button(new SearchButton(this))
{
    setObjectName(QStringLiteral("SearchBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Search"));
    m_field->setAccessibleName(tr("Search"));
    m_field->setToolTip(DeskKeys::tip(tr("Search"), DeskKeys::search()));
    m_field->setFixedHeight(barHeight);
    m_button->setObjectName(QStringLiteral("searchButton"));
    m_button->setAccessibleName(tr("Search"));
    m_button->setFixedSize(barHeight + Theme::space::small, barHeight);
    m_button->setFont(materialIconFont(Theme::font::searchIcon));
    m_button->setText(QString(QChar(MaterialIcon::search)));
    // Searching happens as the reader types: the button only brings the keyboard to the
    // field. It takes no focus itself, so no click or Tab leaves the keyboard on a card
    // that Enter would open.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(m_field->toolTip());
    row->addWidget(m_field, 1);
    row->addWidget(m_button);
    connect(m_field, &QLineEdit::textChanged, this, &SearchBar::changed);
    connect(m_button, &QToolButton::clicked, m_field, [this] { m_field->setFocus(Qt::MouseFocusReason); });
    m_field->installEventFilter(this);
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::fitToWindow()
{
    setFixedWidth(int(Responsive(this).scale(barWidth)));
}
