/*
 * Shows one volume as a title, a slider and a number, and passes the user's slider moves on as
 * edited. Values come in through setValue, which sets number and slider without reporting back. A
 * slider move does not touch the number; that changes when the owner answers with setValue.
 */
#include "VolumeRow.h"

#include "ui/controls/TabularLabel.h"
#include "ui/controls/WheelGuard.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace lumen {

QString VolumeRow::valueText(double value)
{
    // Only hand-edited customer files get here with such values; show them as unknown, not as 0.
    if (!std::isfinite(value) || std::abs(value) > double(std::numeric_limits<int>::max()))
        return u"– %"_s;
    // The range check above keeps this cast defined. 79.9 becomes "79 %", and 130 stays "130 %"
    // although the slider ends at 100.
    return QString::number(qint64(std::trunc(value))) + u" %"_s;
}

VolumeRow::VolumeRow(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal))
    , m_value(new TabularLabel)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *titleLabel = Theme::makeLabel(title, Theme::noteFont(), T::grey);
    titleLabel->setFixedWidth(74);
    row->addWidget(titleLabel);

    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_slider->setAccessibleName(title);
    WheelGuard::install(m_slider);
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, T::purple2);
    m_slider->setPalette(tint);
    row->addWidget(m_slider, 1);

    m_value->setFont(Theme::noteFont());
    Theme::setTextColor(m_value, T::grey);
    m_value->setFixedWidth(40);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_value);

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { Q_EMIT edited(value); });
}

void VolumeRow::setValue(double value)
{
    m_value->setText(valueText(value));
    // Without the blocker, setting 79.6 would move the slider to 79 and send that cut value back
    // through edited as if the user had chosen it.
    const QSignalBlocker quiet(m_slider);
    // Clamping comes before the cast, so 130.7 puts the slider at 100; NaN and infinity go to 0.
    m_slider->setValue(std::isfinite(value) ? int(std::clamp(value, 0.0, 100.0)) : 0);
}

} // namespace lumen
