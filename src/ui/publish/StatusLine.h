#pragma once

#include "ui/controls/WrappingLabel.h"

#include <QWidget>

namespace lumen {

class ProgressStrip;
class PublishStore;

// The store's status message, centred and coloured by its kind, and under it the progress of a
// running publish (a bar only while the store is busy).
class StatusLine final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLine(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] WrappingLabel *label() const { return m_label; }
    [[nodiscard]] ProgressStrip *progress() const { return m_progress; }

private:
    void refresh();

    PublishStore &m_store;
    WrappingLabel *m_label;
    ProgressStrip *m_progress;
};

} // namespace lumen
