/*
 * Checks that the music section and the store stay in step in both directions: a test changes one
 * side, through a setter, a click or a slider, and reads the other. The section takes the store by
 * reference, so each test creates its fixture first and the section after it.
 */
#include "SectionFixture.h"

#include "ui/composer/MusicSection.h"
#include "ui/composer/VolumeRow.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/Seg.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <limits>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestMusicSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardOnlyForOwnMusic_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<MusicMode>("mode");
        QTest::addColumn<bool>("card");
        QTest::newRow("original") << 0 << MusicMode::original << false;
        QTest::newRow("own") << 1 << MusicMode::own << true;
        QTest::newRow("none") << 2 << MusicMode::none << false;
    }

    void cardOnlyForOwnMusic()
    {
        QFETCH(int, option);
        QFETCH(MusicMode, mode);
        QFETCH(bool, card);
        test::SectionFixture f;
        MusicSection section(*f.store);
        // Starting from none makes the first two rows a real change of mode. In the last row the
        // click lands on the mode already set, which must stay as it is.
        f.store->setMusic(MusicMode::none);
        QTest::mouseClick(section.seg()->optionButton(option), Qt::LeftButton);
        QCOMPARE(f.store->music(), mode);
        // The section is never shown, so isVisible would be false in all rows. isVisibleTo asks
        // whether the card would appear if the section did.
        QCOMPARE(section.card()->isVisibleTo(&section), card);
    }

    void musicCard()
    {
        test::SectionFixture f;
        MusicSection section(*f.store);
        f.store->setMusic(MusicMode::own);
        f.store->setMusicURL(std::nullopt);
        QCOMPARE(section.fileButton()->text(), u"Musik-Datei wählen …"_s);
        f.store->setMusicURL(QUrl::fromLocalFile(u"/music/Sommer Song.mp3"_s));
        QCOMPARE(section.fileButton()->text(), u"Sommer Song.mp3"_s);

        f.store->setMusicVolume(80);
        // The fraction tells cutting from rounding: 20.9 must read 20, where rounding would give
        // 21.
        f.store->setOriginalVolume(20.9);
        QCOMPARE(section.musicVolume()->valueLabel()->text(), u"80 %"_s);
        QCOMPARE(section.originalVolume()->valueLabel()->text(), u"20 %"_s);
        // Now the other way round: moving the slider must write the store and refresh the label.
        section.musicVolume()->slider()->setValue(35);
        QCOMPARE(f.store->musicVolume(), 35.0);
        QCOMPARE(section.musicVolume()->valueLabel()->text(), u"35 %"_s);

        QTest::mouseClick(section.fileButton(), Qt::LeftButton);
        // Polled, so the panel may also open a little after the click.
        QTRY_COMPARE(f.desktop.openPanels.size(), 1);
    }

    void valueText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 100.0 << u"100 %"_s;
        QTest::newRow("cut toward zero") << 99.99 << u"99 %"_s;
        // Neither this value nor 1e12 fits an int, and converting such a double is undefined in
        // C++, so a dash stands in for the number.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"– %"_s;
        QTest::newRow("beyond integers") << 1e12 << u"– %"_s;
    }

    void valueText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(VolumeRow::valueText(value), text);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestMusicSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_musicsection.moc"
