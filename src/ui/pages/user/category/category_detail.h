#pragma once

#include "cubit/category/category_state.h"

#include "ui/context/desk_screen.h"
#include "ui/pages/user/reader_screen.h"

class AppContext;
class BookGridView;
class CategoryCubit;
class Notfound;
class QLabel;
class QStackedWidget;

// One category: a heading with its name and book count, and the grid of its books,
// which grows by a page when scrolled to its end. Any failure shows the placeholder,
// whose button leads home.
class CategoryDetail : public ReaderScreen, public DeskScreen {
    Q_OBJECT
public:
    enum class Area { Empty, Progress, NotFound, Books };

    CategoryDetail(const AppContext& context, QString slug, QWidget* parent = nullptr);

    Area area() const;
    QLabel* heading() const { return m_heading; }
    BookGridView* grid() const { return m_grid; }
    Notfound* notFound() const { return m_notFound; }

    // The category and its books again from the first page; nothing while a load runs.
    bool reload() override;

private:
    void redraw();
    void reachedEnd();

    QString m_slug;
    CategoryCubit& m_categories;
    QWidget* m_empty;
    QWidget* m_progress;
    Notfound* m_notFound;
    BookGridView* m_grid;
    QLabel* m_heading;
};
