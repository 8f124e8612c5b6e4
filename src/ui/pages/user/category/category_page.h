#pragma once

#include "cubit/category/category_state.h"

#include "ui/context/desk_screen.h"
#include "ui/pages/user/reader_screen.h"
#include <vector>

class AppContext;
class CategoryCard;
class CategoryCubit;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// Every category as a card with a row of its books' covers; more categories load
// when the list is scrolled to its end.
class CategoryPage : public ReaderScreen, public DeskScreen {
    Q_OBJECT
public:
    static constexpr int listWidth = 900;  // before scaling to the window

    enum class Area { Progress, Message, List };

    explicit CategoryPage(const AppContext& context, QWidget* parent = nullptr);

    Area area() const;
    QList<CategoryCard*> cards() const;
    QWidget* loadMoreIndicator() const { return m_loadMore; }  // the list's last item while more pages follow
    QScrollArea* list() const { return m_scroll; }
    QLabel* message() const { return m_message; }

    // The categories again from the first page; nothing while a load runs.
    bool reload() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void reportFailure();
    void showCategories(const std::vector<CategoryModel>& categories);
    void reachedEnd(int offset);

    CategoryCubit& m_categories;
    QWidget* m_progress;
    QLabel* m_message;
    QWidget* m_failure;  // the message with "Try again"
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_items;
    QWidget* m_loadMore;
    std::vector<CategoryModel> m_shown;
};
