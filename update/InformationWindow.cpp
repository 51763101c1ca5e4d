/*
 * Builds the release information window and the views the engine reaches it through. releaseView()
 * gives a thread other than the application thread a view that forwards each call to the
 * application thread. It gives the application thread the single window, created on demand, and
 * gives a process without a QApplication a view that drops every call. The pointer g_window is
 * filled by instance() and cleared by closeEvent and the destructor. Row numbers count the table's
 * header as row 0, so each row index the view takes or returns is one higher than the
 * QTableWidget's own.
 */
#include "InformationWindow.h"

#include "ui/ApplicationThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>

namespace zrv {
namespace {

// The form was laid out in twips; 15 twips make a pixel at 96 dots per inch.
constexpr int twips(int value)
{
    // Integer division truncates: twips(6135) gives 409 pixels and twips(195) gives 13.
    return value / 15;
}

// Cleared by the window itself when it closes, so that the next use builds a new one
// even before the closed window is deleted.
InformationWindow* g_window = nullptr;

// Stands in for the window in a process that cannot have one.
class DiscardingView final : public ReleaseView
{
public:
    void appendToCaption(const QString&, const QString&) override {}
    void addInfoRow(const QString&, const QString&, const QString&, const QString&) override {}
    void autoSizeColumns() override {}
    // Reports the design-time count (header row plus one empty data row), matching a fresh window.
    int rowCount() const override { return 2; }
    void removeRow(int) override {}
    void showModeless() override {}
};

// An engine on another thread works with the application thread's window, call by call.
class ApplicationThreadView final : public ReleaseView
{
public:
    void appendToCaption(const QString& labelName, const QString& value) override
    {
        // The lambda calls releaseView() again on the application thread, where it resolves to the
        // window itself or to the discarding view.
        callOnApplicationThread([&] { releaseView().appendToCaption(labelName, value); });
    }
    void addInfoRow(const QString& name, const QString& version, const QString& description,
                    const QString& location) override
    {
        callOnApplicationThread(
            [&] { releaseView().addInfoRow(name, version, description, location); });
    }
    void autoSizeColumns() override
    {
        callOnApplicationThread([] { releaseView().autoSizeColumns(); });
    }
    int rowCount() const override
    {
        // Starts at 2, the count the discarding view reports, and is overwritten by the forwarded
        // call's answer.
        int rows = 2;
        callOnApplicationThread([&] { rows = releaseView().rowCount(); });
        return rows;
    }
    void removeRow(int row) override
    {
        callOnApplicationThread([row] { releaseView().removeRow(row); });
    }
    void showModeless() override
    {
        callOnApplicationThread([] { releaseView().showModeless(); });
    }
};

} // namespace

InformationWindow* InformationWindow::instance()
{
    // qobject_cast fails for a plain QCoreApplication or when no application exists, and then null
    // is returned. After a close has cleared g_window, the next call builds a fresh window.
    if (!g_window && qobject_cast<QApplication*>(QCoreApplication::instance()))
        g_window = new InformationWindow;
    return g_window;
}

ReleaseView& releaseView()
{
    // Checked first, so a worker thread never creates a widget itself. Both static views hold no
    // state and live for the whole process.
    if (!onApplicationThread()) {
        static ApplicationThreadView applicationThread;
        return applicationThread;
    }
    if (InformationWindow* window = InformationWindow::instance())
        return *window;
    static DiscardingView discarding;
    return discarding;
}

InformationWindow* InformationWindow::existing()
{
    return g_window;
}

InformationWindow::InformationWindow()
{
    setObjectName(QStringLiteral("frmInformations"));
    setWindowTitle(QStringLiteral("Informations"));
    // Qt deletes the window after it closes. closeEvent clears g_window before that, so instance()
    // never hands out a window that is about to be deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    // 6135 by 4830 twips gives a fixed 409 by 322 pixels.
    setFixedSize(twips(6135), twips(4830));

    // The order of these calls is the order of m_labels, and so the order of the caption lines in
    // text().
    addLabel("lbl_version", QStringLiteral("Version :"), 120, 120, 615, 195);
    addLabel("lbm_author", QStringLiteral("Author :"), 120, 480, 555, 195);
    addLabel("lbl_date", QStringLiteral("Date :"), 120, 840, 435, 195);
    addLabel("lbm_time", QStringLiteral("Time :"), 120, 1200, 435, 195);
    addLabel("lbl_type", QStringLiteral("Type :"), 1800, 120, 450, 195);
    addLabel("lbl_description", QStringLiteral("Description :"), 1800, 1200, 885, 195);
    addLabel("lbl_language", QStringLiteral("Language :"), 3360, 120, 810, 195);

    // Row 0 of the grid is the table's own header, so that it stays fixed when scrolling.
    m_grid = new QTableWidget(1, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setGeometry(twips(120), twips(1680), twips(5955), twips(3060));
    m_grid->setFont(QFont(QStringLiteral("MS Sans Serif")));
    // Empty labels still create a header item for every column, which cell(0, column) reads
    // without checking for null.
    m_grid->setHorizontalHeaderLabels(QStringList(ColumnCount, QString()));
    m_grid->horizontalHeader()->setMinimumSectionSize(0); // the widths are computed exactly
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

InformationWindow::~InformationWindow()
{
    // Guarded because closeEvent may already have cleared the pointer, or a newer window may hold
    // it.
    if (g_window == this)
        g_window = nullptr;
}

void InformationWindow::addLabel(const char* name, const QString& caption, int left, int top,
                                 int width, int height)
{
    auto* created = new QLabel(caption, this);
    created->setObjectName(QString::fromLatin1(name));
    created->setGeometry(twips(left), twips(top), twips(width), twips(height));
    m_labels.append(created);
}

QLabel* InformationWindow::label(const QString& name) const
{
    const auto found = std::find_if(m_labels.begin(), m_labels.end(), [&name](const QLabel* each) {
        return each->objectName() == name;
    });
    // Null when no label has that object name; the first label of a name wins.
    return found == m_labels.end() ? nullptr : *found;
}

void InformationWindow::appendToCaption(const QString& labelName, const QString& value)
{
    QLabel* target = label(labelName);
    if (!target)
        return;
    // Plain concatenation with no separator: "Version :" and "12" give "Version :12".
    target->setText(target->text() + value);
    // Values are longer than the design captions; let the label grow so they stay readable.
    target->resize(std::max(target->width(), target->sizeHint().width()), target->height());
}

QString InformationWindow::caption(const QString& labelName) const
{
    const QLabel* target = label(labelName);
    return target ? target->text() : QString();
}

void InformationWindow::addInfoRow(const QString& name, const QString& version,
                                   const QString& description, const QString& location)
{
    // The table's row count is the number of data rows, so the new row goes last; the view numbers
    // it one higher.
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    const QStringList cells{name, version, description, location};
    for (int column = 0; column < ColumnCount; ++column)
        m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    // Keeps the current row, or row 0 when currentRow() is -1, and moves only the current column
    // to 0. NoUpdate leaves the selection unchanged.
    const int current = std::max(m_grid->currentRow(), 0);
    m_grid->selectionModel()->setCurrentIndex(m_grid->model()->index(current, 0),
                                              QItemSelectionModel::NoUpdate);
}

int InformationWindow::rowCount() const
{
    // Adds the header, which lives outside the table's rows: one data row gives 2.
    return m_grid->rowCount() + 1;
}

QString InformationWindow::cell(int row, int column) const
{
    if (row == 0)
        return m_grid->horizontalHeaderItem(column)->text();
    // A cell with no item reads as empty text.
    const QTableWidgetItem* item = m_grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void InformationWindow::removeRow(int row)
{
    // Row 0 and negative rows are ignored; row 1 removes the table's first data row.
    if (row >= 1)
        m_grid->removeRow(row - 1);
}

void InformationWindow::autoSizeColumns()
{
    const QFontMetrics metrics = fontMetrics();
    // The width of one "W" is added once, after the widest text, as padding.
    const int extra = metrics.horizontalAdvance(QStringLiteral("W"));
    for (int column = 0; column < ColumnCount; ++column) {
        int widest = 0;
        // rowCount() includes the header, so row 0 measures the header label text.
        for (int row = 0; row < rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(cell(row, column)));
        m_grid->setColumnWidth(column, widest + extra);
    }
}

int InformationWindow::columnWidth(int column) const
{
    return m_grid->columnWidth(column);
}

void InformationWindow::showModeless()
{
    show();
}

QString InformationWindow::text() const
{
    QStringList lines;
    // Captions come first, in the order the labels were added.
    for (const QLabel* each : m_labels)
        lines.append(each->text());
    for (int row = 1; row < rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells.append(cell(row, column));
        // A row whose four cells are all empty is left out, such as the empty row left at design
        // time.
        if (!cells.join(QString()).isEmpty())
            lines.append(cells.join(QLatin1Char('\t')));
    }
    // Each line, including the last, ends in a newline: seven labels and no rows give seven
    // newline-terminated lines.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void InformationWindow::closeEvent(QCloseEvent* event)
{
    // Cleared before the base handler runs, so a use during the close builds a new window.
    if (g_window == this)
        g_window = nullptr;
    QWidget::closeEvent(event);
}

} // namespace zrv
