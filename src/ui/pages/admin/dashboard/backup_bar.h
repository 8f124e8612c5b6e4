#pragma once

#include "core/service/service_settings.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class BackupFileQuestion;
class DownloadControl;
class MessageHost;
class QLabel;
class QProgressBar;
class QPushButton;

// The Dashboard's "Download backup…": asks where to save the library's archive, then
// downloads it there with its progress (bytes, and the share when the size is known)
// and "Cancel" in place of the button; the window stays usable meanwhile. The outcome
// is a snackbar (saved, and how to restore) or a card (why no file was saved).
// Restoring is not offered here: the service restores only into an empty data folder
// while it is stopped, so the button's tip and the outcome say how.
class BackupBar : public QWidget {
    Q_OBJECT
public:
    BackupBar(ServiceSettings settings, MessageHost* messages, QWidget* parent = nullptr);
    ~BackupBar() override;

    // The window asked where to save; tests give their own.
    void setQuestion(std::unique_ptr<BackupFileQuestion> question);
    // Asks where to save, then downloads there.
    void start();
    void downloadTo(const QString& path);
    void cancel();
    bool isRunning() const { return m_control != nullptr; }

    QPushButton* button() const { return m_button; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* progressLabel() const { return m_label; }

    // The file name offered, in the documents folder.
    static QString suggestedPath();

Q_SIGNALS:
    // A download ended: saved, failed or cancelled.
    void finished();

private:
    QCoro::Task<void> run(QString path);
    void showProgress(qint64 received, qint64 total);
    void endRun();

    ServiceSettings m_settings;
    MessageHost* m_messages;
    std::unique_ptr<BackupFileQuestion> m_question;
    std::shared_ptr<DownloadControl> m_control;  // the download running, if any
    QPushButton* m_button;
    QWidget* m_progress;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
