#pragma once

#include "cubit/book/book_state.h"

#include "ui/context/desk_screen.h"
#include "ui/pages/user/reader_screen.h"

#include <chrono>

class AppContext;
class BannerCarousel;
class BookCubit;
class BookGridView;
class QLabel;
class QStackedWidget;
class SearchBar;

// The reader's start screen: banners, the search bar and the endless grid of books,
// all drawn from the shared book holder. Opening it starts the list afresh.
class Home : public ReaderScreen, public DeskScreen {
    Q_OBJECT
public:
    static constexpr int carouselHeight = 400;  // before scaling to the window
    // On a window too short for the banners and a row of covers, the banners give way
    // down to this height, so the first row shows without scrolling.
    static constexpr int carouselLeast = 200;
    // How long the banners wait for the first covers at most.
    static constexpr std::chrono::milliseconds bannerWaitLimit{1500};

    // What the area under the title bar shows.
    enum class Area { Empty, Progress, Message, Page };

    explicit Home(const AppContext& context, QWidget* parent = nullptr);

    Area area() const;
    BannerCarousel* carousel() const { return m_carousel; }
    SearchBar* searchBar() const { return m_search; }
    BookGridView* grid() const { return m_grid; }
    QWidget* loadIndicator() const { return m_loading; }  // below the search bar during LOAD
    QLabel* message() const { return m_message; }
    // "No books match …" after a search that found nothing, or why the list of the
    // words in the search box could not be had; hidden otherwise.
    QLabel* noMatchLabel() const { return m_noMatch; }

    // The search bar, at the top of the scrolled grid.
    bool focusSearch() override;
    // The list again from its first page, or the last search again; nothing while a
    // load runs (its answer is on the way).
    bool reload() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void reportFailure();
    void searchChanged(const QString& text);
    void reachedEnd();
    void fitToWindow();
    void releaseBannersOnceCoversSettle();
    void releaseBanners();

    BookCubit& m_books;
    QWidget* m_empty;
    QWidget* m_progress;
    QLabel* m_message;
    QWidget* m_failure;  // the message with the way to the library address
    BookGridView* m_grid;
    BannerCarousel* m_carousel;
    SearchBar* m_search;
    QWidget* m_loading;
    QLabel* m_noMatch;
    QMetaObject::Connection m_coversWatch;  // until the banners are released
    QString m_searchedFor;  // the words of the last search sent; empty for the full list
    QString m_listedFor;  // the words the books held answer (the last successful load's)
};
