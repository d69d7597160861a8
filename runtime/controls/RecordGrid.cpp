#include "RecordGrid.h"

#include "DbEdit.h"
#include "FocusEvents.h"
#include "KeyPress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFrame>

#include <algorithm>

namespace desk::controls {

using store::Table;

RecordGrid::RecordGrid(QWidget *parent) : QFrame(parent), m_panel(new QWidget(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_panel->setAutoFillBackground(true);
    m_panel->resize(m_panel->width(), 24);
    // Keys of the boxes must reach the grid before any filter of the box itself: an application
    // filter runs before every object filter.
    qApp->installEventFilter(this);
}

RecordGrid::~RecordGrid()
{
    FocusEvents::forget(this);
}

void RecordGrid::setTable(Table *table)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_table = table;
    m_topRow = 1;
    if (table) {
        m_connections << connect(table, &Table::recordChanged, this, &RecordGrid::placePanel);
        m_connections << connect(table, &Table::stateChanged, this, &RecordGrid::placePanel);
        m_connections << connect(table, &Table::contentChanged, this, &RecordGrid::placePanel);
    }
    placePanel();
}

void RecordGrid::setRowHeight(int height)
{
    m_panel->resize(m_panel->width(), height);
    updateGeometry();
    placePanel();
}

int RecordGrid::rowHeight() const
{
    return std::max(1, m_panel->height());
}

void RecordGrid::setVisibleRows(int rows)
{
    m_visibleRows = std::max(1, rows);
    updateGeometry();
    placePanel();
}

QSize RecordGrid::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return {m_panel->width() + frame, m_visibleRows * rowHeight() + frame};
}

void RecordGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_panel->resize(contentsRect().width(), m_panel->height());
    placePanel();
}

// --- rows ------------------------------------------------------------------------------------

int RecordGrid::rowCount() const
{
    if (!m_table || !m_table->isOpen())
        return 0;
    return m_table->recordCount() + (m_table->state() == Table::State::Insert ? 1 : 0);
}

int RecordGrid::currentRow() const
{
    return m_table ? m_table->recNo() : 0; // a new row counts after the stored ones
}

QRect RecordGrid::rowRect(int recNo) const
{
    const QRect area = contentsRect();
    return {area.left(), area.top() + (recNo - m_topRow) * rowHeight(), area.width(), rowHeight()};
}

void RecordGrid::placePanel()
{
    const int current = currentRow();
    if (current > 0) {
        if (current < m_topRow)
            m_topRow = current;
        else if (current >= m_topRow + m_visibleRows)
            m_topRow = current - m_visibleRows + 1;
    }
    m_topRow = std::clamp(m_topRow, 1, std::max(1, rowCount() - m_visibleRows + 1));
    m_panel->setGeometry(rowRect(current > 0 ? current : m_topRow));
    update();
}

QList<DbEdit *> RecordGrid::boundBoxes() const
{
    return m_panel->findChildren<DbEdit *>();
}

void RecordGrid::commitBoxes()
{
    for (DbEdit *box : boundBoxes())
        box->commit();
}

RecordGrid::Move RecordGrid::nextRow()
{
    if (!m_table || !m_table->isOpen())
        return Move::AtEnd;
    commitBoxes();
    const bool inserting = m_table->state() == Table::State::Insert;
    if (inserting && !m_table->isModified())
        return Move::AtEnd; // nothing comes after an untouched new row
    const bool onLast = inserting || m_table->recNo() >= m_table->recordCount();
    // Posted here rather than by the table's own move, so that a row the rules append after the
    // post is seen for what it is: the next row when this one was the last.
    if (m_table->isEditing() && m_table->isModified() && !m_table->post())
        return Move::Refused;
    if (onLast) {
        if (m_table->state() == Table::State::Insert)
            return Move::Moved;
        if (!m_allowInsert)
            return Move::AtEnd;
        m_table->append();
        return Move::Moved;
    }
    m_table->next(); // drops a new row the rules appended, then moves on
    return Move::Moved;
}

RecordGrid::Move RecordGrid::priorRow()
{
    if (!m_table || !m_table->isOpen())
        return Move::AtEnd;
    commitBoxes();
    if (m_table->state() == Table::State::Insert && !m_table->isModified()) {
        if (m_table->recordCount() == 0)
            return Move::AtEnd;
        m_table->cancel(); // dropping the new row shows the row it was added after
        return Move::Moved;
    }
    if (m_table->isEditing() && m_table->isModified() && !m_table->post())
        return Move::Refused;
    m_table->prior(); // drops a new row the rules appended, then moves back
    return m_table->bof() ? Move::AtEnd : Move::Moved;
}

// --- focus and keys --------------------------------------------------------------------------

QList<QWidget *> RecordGrid::rowBoxes(bool tabStopsOnly) const
{
    QList<QWidget *> boxes;
    for (QWidget *w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        const bool takesFocus =
            tabStopsOnly ? bool(w->focusPolicy() & Qt::TabFocus) : w->focusPolicy() != Qt::NoFocus;
        if (takesFocus && m_panel->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(m_panel))
            boxes << w;
    }
    return boxes;
}

QList<QWidget *> RecordGrid::tabBoxes() const
{
    return rowBoxes(true);
}

void RecordGrid::tabFrom(QWidget *box, bool forward)
{
    // The box may itself be no tab stop (reached by a click): the next stop is the next in the
    // focus chain after it.
    const QList<QWidget *> order = rowBoxes(false);
    const qsizetype at = order.indexOf(box);
    const auto isStop = [](QWidget *w) { return bool(w->focusPolicy() & Qt::TabFocus); };
    QWidget *next = nullptr;
    if (forward) {
        for (qsizetype i = at + 1; i < order.size() && !next; ++i)
            next = isStop(order[i]) ? order[i] : nullptr;
    } else {
        for (qsizetype i = (at < 0 ? order.size() : at) - 1; i >= 0 && !next; --i)
            next = isStop(order[i]) ? order[i] : nullptr;
    }
    const auto reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (next) {
        next->setFocus(reason);
        return;
    }
    // Past the row's last (or first) box: the neighbouring row. At the end of the rows the focus
    // wraps within the same row; a refused post keeps it where it is.
    if ((forward ? nextRow() : priorRow()) == Move::Refused)
        return;
    const QList<QWidget *> stops = tabBoxes();
    if (!stops.isEmpty())
        (forward ? stops.first() : stops.last())->setFocus(reason);
}

// The program focusing the grid itself lands in the first box (unless the grid's enter handler
// chose another, in which case this never runs).
void RecordGrid::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    const QList<QWidget *> stops = tabBoxes();
    if (!stops.isEmpty())
        stops.first()->setFocus(event->reason());
}

bool RecordGrid::handleKey(QWidget *box, QKeyEvent *key)
{
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
        if (modifiers != Qt::NoModifier)
            return false;
        priorRow();
        return true;
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier)
            return false;
        nextRow();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            return false; // Ctrl+Tab leaves the grid
        tabFrom(box, key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier)
            return false;
        tabFrom(box, true);
        return true;
    default:
        return false;
    }
}

bool RecordGrid::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto *box = static_cast<QWidget *>(watched);
    if (box->focusPolicy() == Qt::NoFocus || !m_panel->isAncestorOf(box))
        return false;
    // The screen's key handlers installed on the grid (KeyFilter) see every key of its boxes
    // first; a handled press goes no further.
    auto *key = static_cast<QKeyEvent *>(event);
    if (KeyFilter::runInstalled(this, *key))
        return true;
    return type == QEvent::KeyPress && handleKey(box, key);
}

// --- mouse and painting ----------------------------------------------------------------------

void RecordGrid::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_table || !m_table->isOpen())
        return;
    const QPoint at = event->position().toPoint();
    const int clicked = m_topRow + (at.y() - contentsRect().top()) / rowHeight();
    if (clicked < 1 || clicked > rowCount() || clicked == currentRow())
        return;
    commitBoxes();
    if (m_table->isEditing() && m_table->isModified() && !m_table->post())
        return;
    if (clicked > m_table->recordCount() || !m_table->moveTo(clicked))
        return;
    // The box under the mouse takes the focus, as it would on the live row.
    QWidget *target = m_panel->childAt(at - rowRect(clicked).topLeft());
    while (target && target != m_panel && !(target->focusPolicy() & Qt::ClickFocus))
        target = target->parentWidget();
    if (target && target != m_panel)
        target->setFocus(Qt::MouseFocusReason);
    else if (!m_panel->isAncestorOf(QApplication::focusWidget()) && !tabBoxes().isEmpty())
        tabBoxes().first()->setFocus(Qt::MouseFocusReason);
}

void RecordGrid::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_table || !m_table->isOpen())
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    const int current = currentRow();
    const QVector<Table::Row> rows = m_table->peekRows(m_topRow, m_visibleRows);
    for (int i = 0; i < rows.size(); ++i) {
        const int recNo = m_topRow + i;
        if (recNo != current)
            paintRow(painter, rows[i], rowRect(recNo));
    }
}

// Another row, drawn as the live panel would show it: its boxes with the row's values in the
// fields' display formats, its labels as they stand.
void RecordGrid::paintRow(QPainter &painter, const Table::Row &values, const QRect &rect)
{
    painter.fillRect(rect, m_panel->palette().color(QPalette::Window));
    painter.setPen(m_panel->palette().color(QPalette::Mid));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    for (QWidget *child : m_panel->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(m_panel))
            continue;
        const QRect place(child->mapTo(m_panel, QPoint(0, 0)) + rect.topLeft(), child->size());
        if (auto *box = qobject_cast<DbEdit *>(child)) {
            const bool ownField = box->table() == m_table && box->fieldIndex() >= 0;
            const QString text =
                ownField ? box->displayTextOf(values.value(box->fieldIndex())) : box->text();
            QStyleOptionFrame frame;
            frame.initFrom(box);
            frame.palette = box->restingPalette();
            frame.rect = place;
            frame.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            frame.state |= QStyle::State_Sunken;
            if (box->isReadOnly())
                frame.state |= QStyle::State_ReadOnly;
            frame.lineWidth =
                box->hasFrame()
                    ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box)
                    : 0;
            box->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, box);
            const QRect textArea = box->style()
                                       ->subElementRect(QStyle::SE_LineEditContents, &frame, box)
                                       .marginsRemoved(box->textMargins())
                                       .adjusted(2, 0, -2, 0);
            painter.setFont(box->font());
            painter.setPen(frame.palette.color(QPalette::Text));
            // A line edit centres its text vertically whatever its alignment says.
            const Qt::Alignment horizontal = box->alignment() & Qt::AlignHorizontal_Mask;
            painter.drawText(textArea, int(horizontal | Qt::AlignVCenter), text);
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            painter.setFont(label->font());
            painter.setPen(label->palette().color(QPalette::WindowText));
            painter.drawText(place, int(label->alignment()), label->text());
        }
    }
}

} // namespace desk::controls
