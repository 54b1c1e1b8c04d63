#pragma once

#include <QWidget>

class QLineEdit;

namespace lumen {

class PublishStore;

// The Instagram location: a field for the place's page name or id, with a word on how that works.
class LocationSection final : public QWidget
{
    Q_OBJECT

public:
    explicit LocationSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *field() const { return m_field; }

private:
    void redraw();

    PublishStore &m_store;
    QLineEdit *m_field;
};

} // namespace lumen
