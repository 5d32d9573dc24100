#pragma once

#include <QWidget>

class ConsoleView;
class QLineEdit;

// The window that holds the console view, with a find field above it: the find
// shortcut shows it, Return finds the next match (Shift+Return the previous one),
// wrapping at either end, and Escape hides it again.
class ConsoleWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConsoleWindow)

public:
    explicit ConsoleWindow(QWidget *parent = nullptr);
    ~ConsoleWindow() override;

    ConsoleView *view() const;
    QLineEdit *findField() const;

    void showAndRaise();
    void showFindField();
    // Selects the next match of the find field's text after the selection, or the
    // previous one before it; false when the text has no match at all.
    bool findNext(bool backward = false);

private:
    ConsoleView *m_view;
    QLineEdit *m_findField;
};
