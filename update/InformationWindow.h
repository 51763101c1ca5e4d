#pragma once

#include "ReleaseView.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace zrv {

// The engine's release window "frmInformations": the release's details in labels at
// the top and one grid row per file below. One per process: the first use creates it
// hidden; it keeps its captions and rows until it is closed, and the next use after
// that creates it afresh. Rows are numbered as in the grid control it stands in for:
// row 0 is the fixed header row, row 1 the first data row (empty at design time).
// It lives on the thread of the process's QApplication: another thread gets from
// releaseView() a view that does each call there; a process without one (a console
// client) gets a view that keeps nothing.
class InformationWindow : public QWidget, public ReleaseView
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 4;

    // The window of the process, created hidden when there is none; null when the
    // process has no QApplication.
    static InformationWindow* instance();
    // The window of the process if one exists now; never creates it.
    static InformationWindow* existing();

    // Appends value directly behind the label's current caption ("Version :" + "12");
    // an unknown label name changes nothing.
    void appendToCaption(const QString& labelName, const QString& value) override;
    QString caption(const QString& labelName) const; // empty for an unknown name

    // Appends one row (name, version, description, folder URL) and makes column 0 current.
    void addInfoRow(const QString& name, const QString& version, const QString& description,
                    const QString& location) override;
    // Rows of the grid, the header row included (2 at design time).
    int rowCount() const override;
    QString cell(int row, int column) const;
    void removeRow(int row) override; // row >= 1; the header row stays
    // Every column as wide as its widest text, header included, plus a "W".
    void autoSizeColumns() override;
    int columnWidth(int column) const;

    // Shows the window without owner and without blocking; returns at once.
    void showModeless() override;

    // The captions, one a line, then every row that is not empty with its cells
    // separated by tabs: what a run without a display prints. Callable by name.
    Q_INVOKABLE QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    InformationWindow();
    ~InformationWindow() override;

    QLabel* label(const QString& name) const;
    void addLabel(const char* name, const QString& caption, int left, int top, int width,
                  int height);

    QList<QLabel*> m_labels; // in the order the text form lists them
    QTableWidget* m_grid = nullptr;
};

} // namespace zrv
