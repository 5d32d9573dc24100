#pragma once

#include <QObject>

#include <functional>

// Turns the delete keys pressed in a view (Delete, and Backspace, which Mac keyboards
// label delete) into a deletion; other keys go on to the view.
class ScheduleKeyResponder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleKeyResponder)

public:
    explicit ScheduleKeyResponder(QObject *parent = nullptr);
    ~ScheduleKeyResponder() override;

    // What a delete key does.
    void setOwner(std::function<void()> deleteKey) { m_deleteKey = std::move(deleteKey); }
    // Watches the keys of `view`.
    void watch(QObject *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_deleteKey;
};
