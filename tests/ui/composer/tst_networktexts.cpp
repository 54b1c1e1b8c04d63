// Each network its own words in the composer, over the real store: the switch, one tab per chosen
// network, a linked text following the main text, an edited one adapted and linked again, each
// network counted by its own words, the first comment, the Tab order, and the preview of it all.
#include "SectionFixture.h"

#include "ui/composer/CaptionSection.h"
#include "ui/composer/FirstCommentField.h"
#include "ui/composer/NetworkTabBar.h"
#include "ui/composer/NetworkTextPage.h"
#include "ui/composer/NetworkTexts.h"
#include "ui/controls/TabularLabel.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/publish/PreviewSheet.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

using Channels = QList<Channel>;

namespace {

// Types `text` at the end of the editor, as a user would.
void typeAtEnd(QPlainTextEdit *editor, const QString &text)
{
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, text);
}

QStringList counterTexts(const CaptionSection &section)
{
    QStringList texts;
    for (const QLabel *counter : section.counters())
        texts.append(counter->text());
    return texts;
}

} // namespace

class TestNetworkTexts : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SectionFixture> f;
    std::unique_ptr<CaptionSection> section;

    NetworkTexts *texts() const { return section->networkTexts(); }

    // The section with `channels` chosen, `caption` as the main text and the switch turned on by a click.
    void compose(const Channels &channels, const QString &caption)
    {
        f->store->setChannels(ChannelSet(channels.cbegin(), channels.cend()));
        f->store->setPostType(PostType::post);
        f->store->setCaption(caption);
        section->resize(480, 900);
        section->show();
        QVERIFY(QTest::qWaitForWindowExposed(section.get()));
        QTest::mouseClick(texts()->switchBox(), Qt::LeftButton, {},
                          QPoint(8, texts()->switchBox()->height() / 2));
        QVERIFY(f->store->ownTexts());
    }

    // The page of `channel`, on show.
    NetworkTextPage *open(Channel channel) const
    {
        texts()->showNetwork(channel);
        NetworkTextPage *page = texts()->currentPage();
        return page && page->channel() == channel ? page : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SectionFixture>();
        section = std::make_unique<CaptionSection>(*f->store);
    }
    void cleanup()
    {
        section.reset();
        f.reset();
        Secrets::install(nullptr);
    }

    void tabsFollowChosenNetworks_data()
    {
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<Channels>("tabs");
        QTest::newRow("hand-offs get the main text")
            << Channels{Channel::whatsapp, Channel::x, Channel::instagram}
            << Channels{Channel::instagram, Channel::x};
        QTest::newRow("networks in their order")
            << Channels{Channel::threads, Channel::youtube, Channel::linkedin, Channel::tiktok}
            << Channels{Channel::tiktok, Channel::linkedin, Channel::youtube, Channel::threads};
        QTest::newRow("only WhatsApp") << Channels{Channel::whatsapp} << Channels{};
    }

    void tabsFollowChosenNetworks()
    {
        QFETCH(Channels, channels);
        QFETCH(Channels, tabs);
        QVERIFY(!texts()->tabBar()->isVisibleTo(section.get()));
        compose(channels, u"Hallo"_s);
        QCOMPARE(texts()->tabBar()->channels(), tabs);
        QCOMPARE(texts()->tabBar()->isVisibleTo(section.get()), !tabs.isEmpty());
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(texts()->tabBar()->tabText(i), displayName(tabs.at(i)));

        // Choosing another network adds its tab in its place and keeps the others' pages.
        NetworkTextPage *before = tabs.isEmpty() ? nullptr : texts()->page(tabs.first());
        f->store->toggle(Channel::facebook);
        Channels more = tabs;
        more.append(Channel::facebook);
        std::sort(more.begin(), more.end());
        QCOMPARE(texts()->tabBar()->channels(), more);
        if (before)
            QCOMPARE(texts()->page(tabs.first()), before);

        // Off: the tabs go, the store's switch with them.
        texts()->switchBox()->click();
        QVERIFY(!f->store->ownTexts());
        QVERIFY(!texts()->tabBar()->isVisibleTo(section.get()));
    }

    void editedNetworkIsAdaptedOthersFollow()
    {
        compose({Channel::instagram, Channel::x, Channel::linkedin}, u"Sommerfest am Freitag"_s);
        NetworkTextPage *x = open(Channel::x);
        QVERIFY(x);
        QCOMPARE(x->editor()->toPlainText(), u"Sommerfest am Freitag"_s);
        QVERIFY(!x->adaptedMark()->isVisible());
        QVERIFY(x->linkedNote()->isVisible());
        QVERIFY(!x->linkButton()->isVisible());

        const int linkedWidth = texts()->tabBar()->tabRect(texts()->tabBar()->indexOf(Channel::x)).width();
        typeAtEnd(x->editor(), u", kurz"_s);
        QVERIFY(f->store->isAdapted(Channel::x));
        QCOMPARE(f->store->textFor(Channel::x), u"Sommerfest am Freitag, kurz"_s);
        QVERIFY(x->adaptedMark()->isVisible());
        QCOMPARE(x->adaptedMark()->text(), u"angepasst"_s);
        QVERIFY(x->linkButton()->isVisible());
        const int xTab = texts()->tabBar()->indexOf(Channel::x);
        QVERIFY(texts()->tabBar()->isAdapted(xTab));
        QCOMPARE(texts()->tabBar()->accessibleTabName(xTab), u"X, angepasst"_s);
        // The tab makes room for its dot.
        QVERIFY(texts()->tabBar()->tabRect(xTab).width() > linkedWidth);
        QVERIFY(!f->store->isAdapted(Channel::instagram));

        // The main text changes: the linked networks follow, the adapted one keeps its words and its
        // cursor.
        QTextCursor at = x->editor()->textCursor();
        at.setPosition(4);
        x->editor()->setTextCursor(at);
        typeAtEnd(section->editor(), u" ab 17 Uhr"_s);
        QCOMPARE(x->editor()->toPlainText(), u"Sommerfest am Freitag, kurz"_s);
        QCOMPARE(x->editor()->textCursor().position(), 4);
        for (Channel linked : {Channel::instagram, Channel::linkedin}) {
            NetworkTextPage *page = open(linked);
            QVERIFY(page);
            QCOMPARE(page->editor()->toPlainText(), u"Sommerfest am Freitag ab 17 Uhr"_s);
            QVERIFY(!page->adaptedMark()->isVisible());
            QCOMPARE(f->store->textFor(linked), f->store->caption());
        }
        QCOMPARE(f->store->textFor(Channel::x), u"Sommerfest am Freitag, kurz"_s);
    }

    // A linked text shown beside the main text follows every keystroke without moving its own cursor;
    // a hidden one catches up when its tab is chosen.
    void linkedTextFollowsInPlace()
    {
        compose({Channel::instagram, Channel::x}, u"Neue Woche"_s);
        NetworkTextPage *instagram = open(Channel::instagram);
        QTextCursor at = instagram->editor()->textCursor();
        at.setPosition(3);
        instagram->editor()->setTextCursor(at);
        typeAtEnd(section->editor(), u", neue Angebote"_s);
        QCOMPARE(instagram->editor()->toPlainText(), u"Neue Woche, neue Angebote"_s);
        QCOMPARE(instagram->editor()->textCursor().position(), 3);
        QVERIFY(!f->store->isAdapted(Channel::instagram));

        NetworkTextPage *x = texts()->page(Channel::x);
        QVERIFY(!x->isVisible());
        f->store->setCaption(u"Ganz anders"_s);
        QVERIFY(open(Channel::x));
        QCOMPARE(x->editor()->toPlainText(), u"Ganz anders"_s);
        QVERIFY(!f->store->isAdapted(Channel::x));
    }

    void sameAsMainTextLinksAgain()
    {
        compose({Channel::linkedin, Channel::instagram}, u"Wir suchen Verstärkung"_s);
        NetworkTextPage *linkedin = open(Channel::linkedin);
        typeAtEnd(linkedin->editor(), u" im Service."_s);
        QVERIFY(f->store->isAdapted(Channel::linkedin));

        QTest::mouseClick(linkedin->linkButton(), Qt::LeftButton);
        QVERIFY(!f->store->isAdapted(Channel::linkedin));
        QCOMPARE(linkedin->editor()->toPlainText(), u"Wir suchen Verstärkung"_s);
        QCOMPARE(f->store->textFor(Channel::linkedin), f->store->caption());
        QVERIFY(!linkedin->adaptedMark()->isVisible());
        QVERIFY(!linkedin->linkButton()->isVisible());
        QVERIFY(!texts()->tabBar()->isAdapted(texts()->tabBar()->indexOf(Channel::linkedin)));
        // Linked again, it follows the main text again.
        typeAtEnd(section->editor(), u"!"_s);
        QCOMPARE(linkedin->editor()->toPlainText(), u"Wir suchen Verstärkung!"_s);
    }

    void countersCountOwnWords_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<int>("mainLength");
        QTest::addColumn<int>("ownLength");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("over");
        QTest::newRow("X over, the main text fits") << Channel::x << 100 << 300 << u"X 300 / 280"_s << true;
        QTest::newRow("X fits, the main text is over")
            << Channel::x << 400 << 200 << u"X 200 / 280"_s << false;
        QTest::newRow("LinkedIn one over")
            << Channel::linkedin << 10 << 3001 << u"LinkedIn 3001 / 3000"_s << true;
        QTest::newRow("Instagram at its limit")
            << Channel::instagram << 10 << 2200 << u"Instagram 2200 / 2200"_s << false;
    }

    void countersCountOwnWords()
    {
        QFETCH(Channel, channel);
        QFETCH(int, mainLength);
        QFETCH(int, ownLength);
        QFETCH(QString, counter);
        QFETCH(bool, over);
        const Channel other = channel == Channel::threads ? Channel::tiktok : Channel::threads;
        compose({channel, other}, QString(mainLength, u'a'));
        NetworkTextPage *page = open(channel);
        QVERIFY(page);
        f->store->setNetworkText(channel, QString(ownLength, u'b'));
        QCOMPARE(page->counter()->text(), counter);
        QVERIFY(qobject_cast<TabularLabel *>(page->counter()));
        QCOMPARE(test::textColor(page->counter()), over ? T::error : T::grey);

        // Under the main text only what gets the main text is counted, by the main text.
        const PublishStore::TextCount main = f->store->textCount(other);
        QCOMPARE(counterTexts(*section),
                 (QStringList{CaptionSection::counterText(other, main.count, main.limit)}));
        QCOMPARE(test::textColor(section->counters().value(0)), main.excess() > 0 ? T::error : T::grey);

        // The linked network counts the main text in its own tab too.
        NetworkTextPage *linked = open(other);
        QCOMPARE(linked->counter()->text(), CaptionSection::counterText(other, main.count, main.limit));
    }

    void firstCommentRoundTrip()
    {
        FirstCommentField *field = section->firstComment();
        QPlainTextEdit *editor = field->editor();
        QCOMPARE(field->label()->text(), u"Erster Kommentar"_s);
        QCOMPARE(editor->accessibleName(), u"Erster Kommentar"_s);
        QCOMPARE(editor->placeholderText(), u"Hashtags oder ein Link, gleich unter dem Beitrag"_s);
        section->show();
        QVERIFY(QTest::qWaitForWindowExposed(section.get()));

        typeAtEnd(editor, u"#sommerfest #fennelhaus"_s);
        QCOMPARE(f->store->firstComment(), u"#sommerfest #fennelhaus"_s);
        // Typing in the middle keeps the cursor where the user types.
        QTextCursor at = editor->textCursor();
        at.setPosition(11);
        editor->setTextCursor(at);
        QTest::keyClicks(editor, u" #grill"_s);
        QCOMPARE(f->store->firstComment(), u"#sommerfest #grill #fennelhaus"_s);
        QCOMPARE(editor->textCursor().position(), 18);

        // A customer's comment from elsewhere replaces what is shown.
        f->store->setFirstComment(u"Mehr unter fennelhaus.de"_s);
        QCOMPARE(editor->toPlainText(), u"Mehr unter fennelhaus.de"_s);
        f->store->setFirstComment({});
        QVERIFY(editor->toPlainText().isEmpty());
    }

    // Tab walks down the section: main text, switch, tabs, "Wie Haupttext" where it is shown, the
    // network's text, the first comment; the pages were made after the section.
    void tabOrder()
    {
        compose({Channel::instagram, Channel::x}, u"Hallo"_s);
        NetworkTextPage *x = open(Channel::x);
        typeAtEnd(x->editor(), u" X"_s);
        section->editor()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        const QList<QWidget *> expected{texts()->switchBox(), texts()->tabBar(), x->linkButton(), x->editor(),
                                        section->firstComment()->editor()};
        QCOMPARE(reached, expected);

        // A linked network has no button to reach.
        QVERIFY(open(Channel::instagram));
        texts()->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(texts()->tabBar(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), texts()->page(Channel::instagram)->editor());
    }

    void everyControlHasAGermanName()
    {
        compose({Channel::youtube}, u"Hallo"_s);
        NetworkTextPage *youtube = open(Channel::youtube);
        QCOMPARE(texts()->switchBox()->text(), u"Für jedes Netzwerk anpassen"_s);
        QCOMPARE(texts()->tabBar()->accessibleName(), u"Netzwerke"_s);
        QCOMPARE(youtube->editor()->accessibleName(), u"Text für YouTube"_s);
        QCOMPARE(youtube->linkButton()->text(), u"Wie Haupttext"_s);
        QCOMPARE(youtube->linkButton()->accessibleName(), u"Wie Haupttext"_s);
    }

    // The preview shows the words each network gets and the first comment under them, where the
    // network takes one (Threads does not).
    void previewShowsEachNetworksWords()
    {
        compose({Channel::instagram, Channel::x, Channel::threads, Channel::whatsapp},
                u"Sommerfest am Freitag ab 17 Uhr"_s);
        f->store->setNetworkText(Channel::x, u"Sommerfest Freitag 17 Uhr"_s);
        PreviewSheet sheet(*f->store);
        const auto captionOf = [&](int card) {
            return sheet.listWidget()->findChildren<WrappingLabel *>(u"caption"_s).value(card)->fullText();
        };
        QCOMPARE(captionOf(0), u"Sommerfest am Freitag ab 17 Uhr"_s);
        QCOMPARE(captionOf(1), u"Sommerfest Freitag 17 Uhr"_s);
        QCOMPARE(captionOf(2), u"Sommerfest am Freitag ab 17 Uhr"_s);
        QCOMPARE(captionOf(3), u"Sommerfest am Freitag ab 17 Uhr"_s);
        QVERIFY(sheet.listWidget()->findChildren<WrappingLabel *>(u"firstComment"_s).isEmpty());

        f->store->setFirstComment(u"#sommerfest #fennelhaus"_s);
        const QList<WrappingLabel *> comments =
            sheet.listWidget()->findChildren<WrappingLabel *>(u"firstComment"_s);
        QCOMPARE(comments.size(), 2); // not under the Threads post nor the WhatsApp message
        for (WrappingLabel *comment : comments)
            QCOMPARE(comment->fullText(), u"#sommerfest #fennelhaus"_s);
        QVERIFY(!PreviewSheet::showsFirstComment(*f->store, Channel::whatsapp));
        QVERIFY(!PreviewSheet::showsFirstComment(*f->store, Channel::threads));
        QVERIFY(PreviewSheet::showsFirstComment(*f->store, Channel::x));
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestNetworkTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_networktexts.moc"
