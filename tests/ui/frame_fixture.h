#pragma once

// The editor's window as the program builds it — the application started with a Qt poster
// and port, and its main frame — in a test's own program and home folders.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/application.h"
#include "app/orvando_doc.h"
#include "tests/support/test_env.h"
#include "tests/ui/dialog_driver.h"
#include "ui/main_frame.h"
#include "ui/menu_builder.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"

namespace orvando::test {

// Forwards every post; at a worker's first progress report it runs `before`, forwards the
// report, then runs `after` — on the worker, so that a test can hold a run at a known block
// until the window has done something. Both wait with a limit, never for ever.
class ProgressGate : public Poster {
  public:
    explicit ProgressGate(Poster& next) : next_(next), uiThread_(std::this_thread::get_id()) {}

    void Arm(std::function<void()> before, std::function<void()> after) {
        before_ = std::move(before);
        after_ = std::move(after);
        armed_.store(true);
    }
    bool Held() const { return held_.load(); }

    void Post(Target target, uint32_t id, int64_t param) override {
        const bool gate = id == cmd::kProgress && std::this_thread::get_id() != uiThread_ &&
                          armed_.exchange(false);
        if (gate && before_) before_();
        next_.Post(target, id, param);
        if (!gate) return;
        if (after_) after_();
        held_.store(true);
    }

    // Waits on the worker until `done` holds, at most ten seconds.
    static void WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 10000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

  private:
    Poster& next_;
    std::thread::id uiThread_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> held_{false};
    std::function<void()> before_;
    std::function<void()> after_;
};

struct FrameFixture : ::testing::Test {
    TestEnv env;
    std::string runtime;
    QtPoster poster;
    QtUiPort ui{poster};
    ProgressGate gate{poster};
    std::unique_ptr<Application> app;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override {
        runtime = env.dir / "run/";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
    }
    void TearDown() override { Stop(); }

    // The plug-ins a test wants are installed before: the effect table looks at start. With
    // `output` the document plays through it, with `input` too it records from that.
    void Start(OutputSystem* output = nullptr, InputSystem* input = nullptr) {
        app = std::make_unique<Application>(env.folders);
        ASSERT_TRUE(app->ClaimInstance("", runtime));
        app->Start(&gate, &ui, "", output, input);
        frame = std::make_unique<CMainFrame>(*app, poster, ui);
        frame->show();
    }
    void Stop() {
        if (app && app->Document()) {
            PumpUntil([&] { return !Doc().IsBusy(); });
            Doc().WaitForJobs();
        }
        frame.reset();
        app.reset();
    }

    COrvandoDoc& Doc() { return *app->Document(); }
    // The title as the desktop shows it, with the modified mark in place of its placeholder.
    QString ShownTitle() const {
        return frame && frame->windowHandle() ? frame->windowHandle()->title() : QString();
    }

    // Until no job runs (the peak scan after an open) and what it posted has arrived.
    void Settle() {
        PumpUntil([&] { return !Doc().IsBusy(); });
        Doc().WaitForJobs();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void Open(const std::string& path) {
        frame->OpenDocument(path);
        Settle();
    }
    void Post(uint32_t id, int64_t param = 0) {
        poster.Post(Target::MainWindow, id, param);
        QCoreApplication::sendPostedEvents(frame.get());
    }

    // Every menu as when it is about to open, then the state of the command's first item.
    bool ItemEnabled(uint32_t id) {
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            emit menu->aboutToShow();
        const QList<QAction*> items = frame->MenuItems(id);
        EXPECT_FALSE(items.isEmpty()) << id;
        return !items.isEmpty() && items.front()->isEnabled();
    }
    // Whether the menu reached through these titles shows an item of the command.
    bool InMenu(const QStringList& titles, uint32_t id) {
        QMenu* menu = MenuBuilder::FindMenu(*frame->menuBar(), titles);
        if (!menu) return false;
        for (QAction* item : menu->actions())
            if (MenuBuilder::CommandOf(item) == id && item->isVisible()) return true;
        return false;
    }
};

}  // namespace orvando::test
