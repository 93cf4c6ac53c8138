// The window's exchange log and lamps against a simulated calculator: the
// panel is closed at first and then costs nothing, the menu opens it, a
// reading fills it, and its lines are copied and saved as text.
#include "WindowFixture.h"
#include "ui/log/ExchangeLogModel.h"
#include "ui/log/TActivityLamp.h"
#include "ui/log/TExchangeLogDock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <sstream>

using namespace window_testing;

namespace {

// Adds lookups of the log dock and the two lamps by object name to the window fixture, plus a
// helper that runs a full read while sampling the lamps.
class ExchangeLogWindow : public WindowFixture {
protected:
    TExchangeLogDock* dock() const {
        return window->findChild<TExchangeLogDock*>(QStringLiteral("ExchangeLogDock"));
    }
    TActivityLamp* lamp(const char* name) const {
        return window->findChild<TActivityLamp*>(QString::fromUtf8(name));
    }
    QString Row(int row) const {
        // Takes the text of column 1 of the given row from the model's line store rather than from
        // the view.
        return dock()->Model().Lines().Text(static_cast<std::size_t>(row), 1).c_str();
    }
    // "Считать данные" to its end, watching whether each lamp was lit.
    bool ReadAllWatchingLamps(bool& txLit, bool& rxLit) {
        // BitBtn1 accepts the read dialog that the action raises. Each poll of WaitFor ORs the
        // lamp states into the flags, so a lamp that is lit only briefly is still caught; the wait
        // ends once the dialog has been answered and the task has ended.
        ModalAnswer ok(Click("BitBtn1"));
        action("ReadAllDataAction")->trigger();
        return WaitFor([&] {
            txLit = txLit || lamp("TxLamp")->Color() == channels::clYellow;
            rxLit = rxLit || lamp("RxLamp")->Color() == channels::clYellow;
            return ok.Answered() && taskEnded();
        });
    }
};

TEST_P(ExchangeLogWindow, ClosedAtFirstOpenedFromTheMenuAndFilledByAReading) {
    StartSimulator();
    MakeWindow();
    ASSERT_NE(dock(), nullptr);
    ASSERT_NE(lamp("TxLamp"), nullptr);
    ASSERT_NE(lamp("RxLamp"), nullptr);
    QAction* toggle = action("ExchangeLogAction");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(dock()->isHidden());
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(window->findChild<QMenu*>(QStringLiteral("ViewMenu"))->actions().contains(toggle));

    // Closed: nothing is built, the lamps still flash.
    bool txLit = false, rxLit = false;
    ASSERT_TRUE(ReadAllWatchingLamps(txLit, rxLit));
    // With the dock hidden, its sink does not listen and the model stays empty, yet both lamps lit
    // during the read and then return to green.
    EXPECT_FALSE(dock()->Sink()->Listening());
    EXPECT_EQ(dock()->Model().rowCount(), 0);
    EXPECT_TRUE(txLit);
    EXPECT_TRUE(rxLit);
    EXPECT_TRUE(WaitFor([&] {
        return lamp("TxLamp")->Color() == channels::clGreen &&
               lamp("RxLamp")->Color() == channels::clGreen;
    }));

    toggle->trigger();
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_TRUE(dock()->Sink()->Listening());
    // The flags are still true from the first read; this call only runs the read that fills the
    // open log.
    ASSERT_TRUE(ReadAllWatchingLamps(txLit, rxLit));
    ASSERT_TRUE(
        WaitFor([&] { return Row(dock()->Model().rowCount() - 1).contains("Канал закрыт"); }));
    // LinesText(false) returns every row as one string; it must contain the connection line naming
    // the simulator's endpoint, plus identification, reply and page lines.
    const QString all = dock()->LinesText(false);
    EXPECT_TRUE(all.contains(QString::fromStdString("•  Подключение: " + simulator->Endpoint())))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("  Идентификация прибора\n"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("  ответ  "))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Страница: "))) << all.toStdString();

    // Saved as text: the lines as shown, one each.
    const std::filesystem::path saved = folder / "log.txt";
    // An empty returned string means success; the file must equal LinesText(false) and hold
    // exactly one newline per row.
    EXPECT_EQ(dock()->SaveAsText(QString::fromStdString(saved.string())), QString());
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(QString::fromStdString(text.str()), all);
    EXPECT_EQ(all.count(u'\n'), dock()->Model().rowCount());
    // Saving onto the folder's own path fails and returns the message instead of an empty string.
    const QString refused = dock()->SaveAsText(QString::fromStdString(folder.Path().string()));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Не удалось сохранить журнал обмена «")))
        << refused.toStdString();

    // Ctrl+C copies the selected lines whole.
    auto* view = dock()->findChild<QTableView*>(QStringLiteral("ExchangeLogView"));
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // Rows 1 and 2 are selected together, so the clipboard must hold their two texts back to back.
    view->selectRow(1);
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Row(1) + Row(2));

    toggle->trigger();
    EXPECT_TRUE(dock()->isHidden());
    EXPECT_FALSE(dock()->Sink()->Listening());
}

// Only the V3 edition is run for this suite.
INSTANTIATE_TEST_SUITE_P(OneEdition, ExchangeLogWindow, ::testing::Values(&EditionV3), EditionName);

} // namespace
