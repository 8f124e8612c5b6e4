#include "app/my_app.h"

#include "app/desk_shortcuts.h"
#include "app/frameless_resizer.h"
#include "app/screen_factory.h"
#include "app/start_session.h"
#include "app/stored_account_session.h"
#include "core/form/custom_form_control.h"
#include "core/service/requests_in_flight.h"
#include "cubit/holder_scope.h"
#include "routes/route_table.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/context/form_drafts.h"
#include "ui/pictures/image_store.h"
#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/message_host.h"
#include "ui/widgets/support/busy_overlay.h"

#include "database/library_address_setting.h"
#include "database/shared_key_value.h"
#include "database/window_geometry_setting.h"
#include "ui/pages/library_address/library_address_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// The pictures live in a static library: register them before the first screen.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace {
const QSize initialSize(1280, 800);
// Every title bar fits whole at this size; the window system is held to it too.
const QSize smallestSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight);

// Nobody awaits the sign-out, so nothing may escape it.
QCoro::Task<> signOut(AuthenticationCubit& authentication)
{
    try {
        co_await authentication.logout();
    } catch (...) {
    }
}
}  // namespace

MyApp::MyApp()
    : MyApp(ServiceSettings::defaults())
{
}

MyApp::MyApp(ServiceSettings settings)
    : MyApp(std::move(settings), nullptr)
{
}

MyApp::MyApp(ServiceSettings settings, std::unique_ptr<AccountSession> account, const QString& startPath,
    const std::vector<AdminKind>& kinds)
    : MyApp(std::move(settings), std::move(account), kinds, FirstScreenWhenShown{})
{
    m_firstScreen.clear();
    m_router->start(startPath);
}

std::unique_ptr<MyApp> MyApp::forLaunch(ServiceSettings settings)
{
    std::unique_ptr<MyApp> app(new MyApp(std::move(settings), nullptr, adminKinds(), FirstScreenWhenShown{}));
    app->settleStartSession();
    return app;
}

QCoro::Task<void> MyApp::settleStartSession()
{
    QPointer<MyApp> self(this);
    auto settling = settleStoredSession(m_holders->settings().baseUrl);
    const std::optional<SessionNotice> notice = co_await std::move(settling);
    if (!self || !notice)
        co_return;
    self->m_startNotices.append({notice->title, notice->text});
    self->showStartNotices();
}

void MyApp::showStartNotices()
{
    if (!m_firstScreen.isEmpty())
        return;  // once the window shows
    CustomSnackbar cards(m_messages);
    for (const auto& [title, text] : std::exchange(m_startNotices, {}))
        cards.showMaterial(title, ContentType::help, text);
}

MyApp::MyApp(ServiceSettings settings, std::unique_ptr<AccountSession> account, const std::vector<AdminKind>& kinds,
    FirstScreenWhenShown)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_firstScreen(QStringLiteral("/"))
{
    // An expired session (a 401) shows the sign-in screen; a busy overlay raised
    // around the refused request must not stay over it.
    QPointer<MyApp> self(this);
    settings.onSessionEnded = [self] {
        if (!self)
            return;
        self->busyOverlay().hide();
        Router& router = self->router();
        // After signing in again the person is back where the session ended, with what
        // they had typed there.
        const bool signingIn = router.routes().match(router.currentPath()).module == RouteModule::Auth;
        if (!signingIn)
            router.setAfterSignIn(router.currentPath());
        if (LeaveGuard* guard = router.currentGuard(); guard && guard->hasUnsavedChanges()) {
            guard->keepUntilSignedIn();
            CustomSnackbar(&self->messages())
                .showMaterial(QStringLiteral("Signed out"), ContentType::help,
                    QStringLiteral("Your session ended; sign in to save your changes"));
        } else if (!signingIn) {
            // The sign-in screen coming up unasked says why; signing in takes the card away.
            CustomSnackbar(&self->messages(), MessageSubject::account())
                .showMaterial(QStringLiteral("Signed out"), ContentType::help,
                    QStringLiteral("Your session ended; sign in again to go on"));
        }
        router.navigateToUnasked(QStringLiteral("/auth/login"));
    };
    // The window's requests while they wait: the busy overlay can stop them, and
    // closing asks first while a change is on its way.
    if (!settings.inFlight)
        settings.inFlight = std::make_shared<RequestsInFlight>();
    const std::shared_ptr<RequestsInFlight> inFlight = settings.inFlight;
    m_holders = std::make_unique<HolderScope>(std::move(settings));
    m_account = account
        ? std::move(account)
        : std::make_unique<StoredAccountSession>([this] { signOut(m_holders->get<AuthenticationCubit>()); });

    initAssets();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Theme::applyDark(*app);
    setWindowTitle(QString::fromUtf8(title));
    setMinimumSize(smallestSize);
    setAutoFillBackground(true);

    auto* outlet = new QWidget(this);
    outlet->setObjectName(QStringLiteral("routerOutlet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outlet);

    m_router = new Router(outlet, RouteTable(routesOf(kinds)));
    m_messages = new MessageHost(this);
    m_busy = new BusyOverlay(this);
    m_busy->watchRequests(inFlight);
    m_messages->keepBelow(m_busy);
    // A card pinned over one screen keeps clear of the next one's headings, and of where
    // they end up once the screen has faded or slid in.
    connect(m_router, &Router::historyChanged, m_messages, &MessageHost::placePinnedCards);
    connect(m_router, &Router::screenSettled, m_messages, &MessageHost::placePinnedCards);
    new FramelessResizer(this);

    // The form controls are shared by every form for the whole run.
    m_forms = std::make_unique<CustomFormControl>();
    m_drafts = std::make_unique<FormDrafts>();
    // Covers: one store for the run, its disk cache in the user's cache folder.
    m_images = new ImageStore(ImageStore::defaults(), this);
    m_images->trustLibrary(m_holders->settings());
    m_context = std::make_unique<AppContext>(
        *m_holders, *m_router, *m_busy, *m_messages, *m_account, *m_forms, *m_images, kinds, *m_drafts);
    m_context->setLibraryAddressOpener([this] { openLibraryAddress(); });
    auto* addressShortcut = new QAction(tr("Library address"), this);
    addressShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addressShortcut->setShortcutContext(Qt::WindowShortcut);
    connect(addressShortcut, &QAction::triggered, this, &MyApp::openLibraryAddress);
    addAction(addressShortcut);
    new DeskShortcuts(this, *m_router);
    m_router->setScreenBuilder(
        [this](const RouteMatch& match, QWidget* parent) { return buildScreen(*m_context, match, parent); });
}

MyApp::~MyApp()
{
    // Screens hold the context; they go before it does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

Router& MyApp::router() const
{
    return *m_router;
}

void MyApp::openLibraryAddress()
{
    if (findChild<LibraryAddressDialog*>())
        return;  // already open
    const ServiceSettings& settings = m_holders->settings();
    QPointer<MyApp> self(this);
    auto* dialog = new LibraryAddressDialog(this, {settings.baseUrl, settings.authoritiesFile},
        [self](const QUrl& address, const QString& caFile, const QList<QSslCertificate>& authorities) {
            // From the event loop: the dialog may have been opened from inside a screen
            // that the switch removes.
            QTimer::singleShot(0, self, [self, address, caFile, authorities] {
                if (self)
                    self->useLibraryAddress(address, caFile, authorities);
            });
        });
    dialog->open();
}

void MyApp::useLibraryAddress(const QUrl& address, const QString& caFile, const QList<QSslCertificate>& authorities)
{
    storeLibraryAddress({address.toString(), caFile});
    ServiceSettings settings = m_holders->settings();
    settings.baseUrl = address;
    settings.authorities = authorities;
    settings.authoritiesFile = caFile;
    switchLibrary(std::move(settings));
}

QCoro::Task<void> MyApp::switchLibrary(ServiceSettings settings)
{
    QPointer<MyApp> self(this);
    const QString shown = settings.baseUrl.toString();
    // The token belongs to the old service: the session ends here, before anything
    // is asked of the new one.
    auto reading = SharedKeyValue().getUser();
    const std::optional<User> user = co_await std::move(reading);
    auto clearing = SharedKeyValue().deleteToken();
    co_await std::move(clearing);
    if (!self)
        co_return;
    busyOverlay().hide();
    m_images->trustLibrary(settings);
    m_holders->reset(std::move(settings));
    m_router->startOver(QStringLiteral("/"));
    // What was said about the previous library no longer holds; a "Signed out" card is
    // about the account, so signing in takes it away.
    m_messages->withdraw(MessageSubject::libraryAddress());
    m_messages->withdraw(MessageSubject::account());
    CustomSnackbar cards(m_messages, user ? MessageSubject::account() : MessageSubject::libraryAddress());
    if (user)
        cards.showMaterial(tr("Signed out"), ContentType::help,
            tr("This desk now uses the library at %1. Your session belonged to the previous one: please sign in "
               "again.")
                .arg(shown));
    else
        cards.showMaterial(
            tr("Library address changed"), ContentType::help, tr("This desk now uses the library at %1.").arg(shown));
}

namespace {
// The window's own rectangle as saveGeometry wrote it (its last field), when readable.
std::optional<QRect> savedWindowRect(const QByteArray& saved)
{
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal, window;
    qint32 screenNumber = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor >> frame >> normal >> screenNumber >> maximized >> fullScreen;
    if (magic != 0x1D9D0CB || major < 3)
        return std::nullopt;
    stream >> screenWidth >> window;
    if (stream.status() != QDataStream::Ok || !window.isValid())
        return std::nullopt;
    return window;
}
}  // namespace

void MyApp::showPlaced()
{
    const QByteArray remembered = readWindowGeometry();
    // restoreGeometry moves a place that lies off the screens it finds now back onto one.
    if (remembered.isEmpty() || !restoreGeometry(remembered)) {
        showCentred();
        return;
    }
    // It also keeps room above the window for a title bar this frameless window does not
    // have, so a window left at the top came back 20 px lower with its bottom off the
    // screen: a place that lies whole on a screen is taken as it was left.
    const std::optional<QRect> left = savedWindowRect(remembered);
    if (left && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        for (const QScreen* candidate : QGuiApplication::screens())
            if (candidate->availableGeometry().contains(*left)) {
                setGeometry(*left);
                break;
            }
    }
    show();
    buildWaitingFirstScreen();
}

void MyApp::buildWaitingFirstScreen()
{
    if (!m_firstScreen.isEmpty())
        m_router->start(std::exchange(m_firstScreen, QString()));
    showStartNotices();
}

void MyApp::closeEvent(QCloseEvent* event)
{
    // A change the library has not answered may still be made: closing asks first.
    if (m_busy->coversAWrite() && !m_closingAnyway) {
        event->ignore();
        QPointer<MyApp> self(this);
        m_busy->askBeforeClosing([self] {
            if (!self)
                return;
            self->m_closingAnyway = true;
            self->close();
        });
        return;
    }
    storeWindowGeometry(saveGeometry());
    QWidget::closeEvent(event);
}

QSize MyApp::firstRunSize(QSize available)
{
    // Not less than the whole height of a 1280 x 800 screen: the home screen's first row
    // of covers needs it (its banners give way down to that).
    return initialSize.boundedTo(available).expandedTo(smallestSize);
}

void MyApp::showCentred()
{
    const QRect available = screen()->availableGeometry();
    resize(firstRunSize(available.size()));
    move(available.center() - rect().center());
    show();
    buildWaitingFirstScreen();
}
