// A window over the simulated transport with its timers in the test's hand
// (window_seam.h): ticks are fired by the test, and every device job is
// waited for.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <map>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/operation_runner.h"
#include "device/sim_instrument.h"
#include "window_seam.h"

class AppFixture : public ::testing::Test {
protected:
    // Starts the window; with a serial an instrument is plugged in at "sim:0".
    void startWindow(const std::u32string& serial = {}, LoadedSettings settings = {})
    {
        auto transport = std::make_unique<limer::SimTransport>();
        transport_ = transport.get();
        if (!serial.empty())
            plug(serial);
        WindowOptions options;
        options.transport = std::move(transport);
        options.settings = std::move(settings);
        options.errorReporter = [this](const QString& message) { errors_ << message; };
        configure(options);
        window_ = std::make_unique<MainWindow>(std::move(options));
        new seam::HeldTimers(*window_);
    }
    // Last changes to the options before the window is built.
    virtual void configure(WindowOptions&) {}

    std::shared_ptr<limer::SimInstrument> plug(const std::u32string& serial, const std::string& path = "sim:0")
    {
        limer::SimInstrument::Options o;
        o.serial = serial;
        auto instrument = std::make_shared<limer::SimInstrument>(o);
        transport_->add(instrument, path);
        instruments_[path] = instrument;
        return instrument;
    }
    // The instrument goes: gone from the bus, and a handle still held fails.
    void unplug(const std::string& path = "sim:0")
    {
        transport_->remove(path);
        if (auto it = instruments_.find(path); it != instruments_.end()) {
            it->second->unplug();
            instruments_.erase(it);
        }
    }

    OperationRunner& operations() { return window_->operations(); }
    bool waitForIdle() { return seam::WaitForIdle(*window_); }
    QTimer* discoveryTimer() const { return seam::Timer(*window_, seam::kDiscoveryTimer); }
    QTimer* busyTimer() const { return seam::Timer(*window_, seam::kBusyTimer); }
    QTimer* clockTimer() const { return seam::Timer(*window_, seam::kClockTimer); }
    // One discovery tick with its discovery done and applied.
    void tick()
    {
        seam::Tick(discoveryTimer());
        ASSERT_TRUE(waitForIdle());
    }
    // One tick of the busy indicator, not waited for.
    void busyTick() { seam::Tick(busyTimer()); }
    void clockTick() { seam::Tick(clockTimer()); }
    bool busy() { return operations().busy(); }

    template <class W = QWidget>
    W* control(const char* name) const
    {
        return window_->findChild<W*>(QString::fromLatin1(name));
    }
    QTabWidget* tabs() const { return control<QTabWidget>("PageControl"); }
    // TabSheet1 (data logger) .. TabSheet6 (pressure).
    QWidget* sheet(int n) const { return control(QStringLiteral("TabSheet%1").arg(n).toLatin1().constData()); }
    bool tabVisible(QWidget* page) const { return tabs()->isTabVisible(tabs()->indexOf(page)); }
    QWidget* busyPanel() const { return control("PanelLoadGIF"); }

    QTableView* eventLog() const { return control<QTableView>("ListBox1"); }
    int logCount() const { return eventLog()->model()->rowCount(); }
    QString logLine(int row) const { return eventLog()->model()->index(row, 0).data().toString(); }
    // -1 when no line is current.
    int currentLogRow() const { return eventLog()->currentIndex().row(); }
    QStringList logLines() const
    {
        QStringList lines;
        for (int i = 0; i < logCount(); ++i)
            lines << logLine(i);
        return lines;
    }
    // The log lines without their time stamps.
    QStringList messages() const
    {
        QStringList out;
        for (const QString& line : logLines()) {
            const qsizetype at = line.indexOf(QStringLiteral(" -> "));
            out << (at < 0 ? line : line.mid(at + 4));
        }
        return out;
    }

    void TearDown() override
    {
        window_.reset();
        QCoreApplication::processEvents();
    }

    limer::SimTransport* transport_ = nullptr;
    std::map<std::string, std::shared_ptr<limer::SimInstrument>> instruments_;  // owned by the window's worker
    std::unique_ptr<MainWindow> window_;
    QStringList errors_;
};
