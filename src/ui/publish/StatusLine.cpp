/*
 * Mirrors the store into a text label and a progress strip. Each change signal runs the same full
 * refresh, which reads text, kind, progress and busy state anew, so no copy is kept here that
 * could go stale. The constructor calls it once as well, because the store already has a state to
 * show before its next signal.
 */
#include "StatusLine.h"

#include "ProgressStrip.h"

#include "app/PublishStore.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumen {

namespace {

QColor colourOf(PublishStore::StatusKind kind)
{
    switch (kind) {
    case PublishStore::StatusKind::error:
        return T::error;
    case PublishStore::StatusKind::ok:
        return T::lavender;
    case PublishStore::StatusKind::info:
        break;
    }
    return T::grey;
}

} // namespace

StatusLine::StatusLine(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_label(new WrappingLabel({}, Theme::font(11), T::grey, this))
    , m_progress(new ProgressStrip(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(m_label);
    column->addWidget(m_progress);
    m_progress->hide();
    connect(&m_store, &PublishStore::changed, this, &StatusLine::refresh);
    refresh();
}

void StatusLine::refresh()
{
    m_label->setFullText(m_store.status());
    const QColor colour = colourOf(m_store.statusKind());
    // Refresh runs on each change signal, so the label is restyled only when its colour really
    // differs.
    if (m_label->palette().color(QPalette::WindowText) != colour)
        Theme::setTextColor(m_label, colour);
    m_progress->setFraction(m_store.publishProgress());
    // While hidden, the strip takes no room in the column.
    m_progress->setVisible(m_store.busy());
}

} // namespace lumen
