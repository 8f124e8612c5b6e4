#pragma once

#include "ui/context/desk_screen.h"
#include "ui/pages/admin/admin_inner_screen.h"

#include <cstddef>
#include <optional>

class CirculationDesk;
class DeskSounds;
class PatronPanel;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class ScanField;
struct DeskLine;
struct Receipt;

// The circulation desk ("/admin/desk"): one scan field that always has the keyboard,
// the patron at the desk, the mode (F2 Check out, F3 Check in, F4 Renew) and this
// visit's results, newest first. Ctrl+Z takes back the last check-out or check-in.
// No busy cover: scans go on being typed while the library answers, and each is
// handled in turn by the visit's CirculationDesk.
class CirculationDeskScreen : public AdminInnerScreen, public DeskScreen {
    Q_OBJECT
public:
    explicit CirculationDeskScreen(const AppContext& context, QWidget* parent = nullptr);
    ~CirculationDeskScreen() override;

    CirculationDesk& desk() const { return *m_desk; }
    ScanField* scanField() const { return m_field; }
    QListWidget* sessionList() const { return m_session; }
    PatronPanel* patronPanel() const { return m_patron; }
    DeskSounds& sounds() const { return *m_sounds; }
    // The banner of the last hold a check-in made ready at this visit (hidden when none).
    QLabel* holdBanner() const { return m_holdBanner; }
    QPushButton* receiptButton() const { return m_receipt; }
    // The receipt of the current patron's batch: what this visit did since they came to the desk.
    Receipt batchReceipt() const;

    bool focusSearch() override;
    bool reload() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* addModeButton(QBoxLayout* row, int mode, const QString& text, const QKeySequence& key);
    void showLine(const DeskLine& line);
    void showMode();
    void showPending(int pending);
    void showPatron();
    void printReceipt();
    // A new patron starts a batch; the one before gets a receipt when the setting asks for it.
    void followBatch();
    // Gives the keyboard back to the scan field unless a dialog holds it.
    void takeKeyboardBack();
    void placePanes();

    CirculationDesk* m_desk;
    DeskSounds* m_sounds;
    ScanField* m_field;
    QLabel* m_modeLabel;
    QLabel* m_pendingLabel;
    QLabel* m_holdBanner;
    QCheckBox* m_soundsBox;
    QPushButton* m_nextPatron;
    QPushButton* m_receipt;
    // The patron whose batch is running (its id, which may be unknown), and where it began.
    std::optional<std::optional<int>> m_batchPatron;
    QString m_batchName;
    QString m_batchCard;
    std::size_t m_batchStart = 0;
    QList<QPushButton*> m_modeButtons;
    PatronPanel* m_patron;
    QListWidget* m_session;
    QBoxLayout* m_panes;
    // Ended before the children go: a child losing the keyboard as it is deleted must
    // not reach a screen that is half gone.
    QMetaObject::Connection m_focusWatch;
};
