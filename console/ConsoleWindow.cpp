/*
 * Searches the console text from a field that stays hidden until the find shortcut is used.
 * FindField turns Return into findNext() on the window. The view's text cursor holds the current
 * match, so each search starts from it, and a selection made by the reader moves the starting
 * point. Hiding the field keeps its text for the next time it is shown.
 */
#include "console/ConsoleWindow.h"

#include "console/ConsoleView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Return and Shift+Return step through the matches; Escape closes the field.
class FindField final : public QLineEdit
{
public:
    FindField(ConsoleWindow *window, QWidget *parent) : QLineEdit(parent), m_window(window) {}

protected:
    // The handled keys return without reaching QLineEdit; the others edit the text as usual.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_window->findNext(event->modifiers().testFlag(Qt::ShiftModifier));
            return;
        case Qt::Key_Escape:
            hide();
            return;
        default:
            QLineEdit::keyPressEvent(event);
        }
    }

private:
    ConsoleWindow *m_window;
};

} // namespace

ConsoleWindow::ConsoleWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(new ConsoleView(this)), m_findField(new FindField(this, this))
{
    setWindowTitle(u"Console"_s);
    resize(720, 420);
    m_findField->setPlaceholderText(u"Find"_s);
    m_findField->setClearButtonEnabled(true);
    m_findField->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_findField);
    layout->addWidget(m_view);

    auto *find = new QAction(u"Find…"_s, this);
    find->setShortcut(QKeySequence::Find);
    // The shortcut works wherever the focus is inside this window, the read-only view included.
    find->setShortcutContext(Qt::WindowShortcut);
    connect(find, &QAction::triggered, this, &ConsoleWindow::showFindField);
    addAction(find);
}

ConsoleWindow::~ConsoleWindow() = default;

ConsoleView *ConsoleWindow::view() const { return m_view; }

QLineEdit *ConsoleWindow::findField() const { return m_findField; }

void ConsoleWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

void ConsoleWindow::showFindField()
{
    m_findField->show();
    m_findField->setFocus(Qt::ShortcutFocusReason);
    // Typing replaces selected text, so a new search needs no clearing first.
    m_findField->selectAll();
}

// Tries from the current cursor, then once more from the far end, so a sole match that is already
// selected is found again and gives true.
bool ConsoleWindow::findNext(bool backward)
{
    const QString text = m_findField->text();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_view->find(text, flags))
        return true;
    // Wrap around: start again from the far end.
    const QTextCursor kept = m_view->textCursor();
    QTextCursor restart = kept;
    restart.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_view->setTextCursor(restart);
    if (m_view->find(text, flags))
        return true;
    // The second search began at a moved cursor; putting the old one back keeps the reader's
    // selection.
    m_view->setTextCursor(kept);
    return false;
}
