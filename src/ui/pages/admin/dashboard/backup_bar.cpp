/*
 * Runs one backup download at a time and shows either the start button or the progress row.
 * start() asks for a path, downloadTo() refuses a second run, and the coroutine run() carries the
 * download through to its message and the finished() signal. The shared control ties these
 * together: it marks a run as active, carries the cancel request and reports progress back.
 */
#include "ui/pages/admin/dashboard/backup_bar.h"

#include "core/repositories/admin_backup_service.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/admin/dashboard/backup_file_question.h"
#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/custom_snackbar.h"

#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

namespace {

const QString howToRestore = QStringLiteral(
    "To restore it, stop the service and run \u201Csilverbrook-server restore FILE\u201D into an empty data folder.");

}  // namespace

// The button and the progress row share one layout, and the row starts hidden. run() and endRun()
// swap the two.
BackupBar::BackupBar(ServiceSettings settings, MessageHost* messages, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_messages(messages)
    , m_question(std::make_unique<BackupFileQuestion>())
{
    setObjectName(QStringLiteral("backupBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::space::medium);

    m_button = listBarButton(QStringLiteral("Download backup\u2026"), QStringLiteral("downloadBackupButton"), this);
    m_button->setToolTip(
        QStringLiteral("Saves the whole library, covers included, as one archive file. ") + howToRestore);
    connect(m_button, &QPushButton::clicked, this, &BackupBar::start);
    row->addWidget(m_button);

    m_progress = new QWidget(this);
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(Theme::space::medium);
    m_label = new QLabel(m_progress);
    m_label->setObjectName(QStringLiteral("backupProgressLabel"));
    progressRow->addWidget(m_label);
    m_bar = new QProgressBar(m_progress);
    m_bar->setObjectName(QStringLiteral("backupProgress"));
    m_bar->setAccessibleName(QStringLiteral("Backup download"));
    // The label beside the bar already gives the figures, so the bar shows no text of its own.
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(96);
    progressRow->addWidget(m_bar);
    m_cancel = listBarButton(QStringLiteral("Cancel"), QStringLiteral("cancelBackupButton"), m_progress);
    connect(m_cancel, &QPushButton::clicked, this, &BackupBar::cancel);
    progressRow->addWidget(m_cancel);
    m_progress->hide();
    row->addWidget(m_progress);
}

BackupBar::~BackupBar()
{
    // A download still running stops; its file, never committed, is not left behind.
    if (m_control)
        m_control->cancel();
}

// Replaces the owned question object, and the previous one is destroyed here.
void BackupBar::setQuestion(std::unique_ptr<BackupFileQuestion> question)
{
    m_question = std::move(question);
}

QString BackupBar::suggestedPath()
{
    // Qt returns an empty string when it cannot determine the documents folder; the home folder is
    // offered then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(AdminBackupService::fileNameFor(QDate::currentDate()));
}

void BackupBar::start()
{
    if (isRunning())
        return;
    // The answer may come after this bar is gone, so the callback holds a guarded pointer and
    // checks it. An empty path means the person cancelled, and nothing starts.
    QPointer<BackupBar> self(this);
    m_question->ask(window(), suggestedPath(), [self](const QString& path) {
        if (self && !path.isEmpty())
            self->downloadTo(path);
    });
}

void BackupBar::downloadTo(const QString& path)
{
    // Checked again although start() checks too: the question does not block, so another download
    // may have begun while it was open.
    if (isRunning())
        return;
    run(path);
}

// Only asks the control to stop. The button comes back when run() resumes and calls endRun(), so
// isRunning() stays true until then.
void BackupBar::cancel()
{
    if (m_control)
        m_control->cancel();
}

// The path is taken by value because a coroutine keeps its parameters in its own frame, while a
// reference could dangle after the first suspension.
QCoro::Task<void> BackupBar::run(QString path)
{
    // Shared between this frame, the member and the service call, so resetting the member does not
    // destroy a control still in use.
    auto control = std::make_shared<DownloadControl>();
    m_control = control;
    QPointer<BackupBar> self(this);
    control->progressed = [self](qint64 received, qint64 total) {
        if (self)
            self->showProgress(received, total);
    };
    // A total of -1 stands for an unknown size, so the bar starts in its busy state.
    showProgress(0, -1);
    m_button->hide();
    m_progress->show();
    const QString shown = QDir::toNativeSeparators(path);
    std::optional<qint64> saved;
    QString failure;
    bool sessionEnded = false;  // the sign-in screen is the answer
    try {
        // Three results are told apart below: an exception gives a failure text or an ended
        // session, an empty optional means cancelled, and a value is the number of bytes written.
        saved = co_await AdminBackupService(m_settings).saveTo(path, control);
    } catch (const SessionEndedError&) {
        sessionEnded = true;
    } catch (const std::exception& e) {
        failure = messageOf(e);
    }
    // The bar may have been deleted during the wait. Nothing of this object, members included, may
    // be touched before this check.
    if (!self)
        co_return;
    // Comes before the messages and finished(), so a slot on that signal sees isRunning() as false
    // and can start another download.
    endRun();
    if (sessionEnded) {
        Q_EMIT finished();
        co_return;
    }
    if (!failure.isEmpty()) {
        CustomSnackbar(m_messages).showMaterial(QStringLiteral("No backup"), ContentType::failure, failure);
    } else if (!saved) {
        CustomSnackbar(m_messages)
            .showMaterial(QStringLiteral("Cancelled"), ContentType::help,
                QStringLiteral("The backup download was stopped; no file was saved."));
    } else {
        CustomSnackbar(m_messages)
            .showSnackbar(QStringLiteral("Saved"),
                QStringLiteral("The backup (%1) was written to %2. ").arg(QLocale().formattedDataSize(*saved), shown)
                    + howToRestore);
    }
    Q_EMIT finished();
}

void BackupBar::showProgress(qint64 received, qint64 total)
{
    const QString got = QLocale().formattedDataSize(received, 1);
    if (total > 0) {
        // Whole percent, rounded down: 700 of 2048 bytes gives 70000 / 2048 = 34. The product is
        // computed in 64 bits and only the result is narrowed to int.
        const int percent = int(received * 100 / total);
        m_label->setText(
            QStringLiteral("Backup: %1 of %2 (%3 %)").arg(got, QLocale().formattedDataSize(total, 1)).arg(percent));
        m_bar->setRange(0, 100);
        m_bar->setValue(percent);
    } else {
        m_label->setText(QStringLiteral("Backup: %1").arg(got));
        // An empty range of 0 to 0 makes QProgressBar show a moving busy indicator. The other
        // branch sets 0 to 100 again once a total is known.
        m_bar->setRange(0, 0);
    }
}

void BackupBar::endRun()
{
    // Clearing the member is what makes isRunning() false.
    m_control.reset();
    m_progress->hide();
    m_button->show();
}
