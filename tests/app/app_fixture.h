// A window over the simulated transport with its timers in the test's hand:
// ticks are run by calling the handlers, and every device job is waited for.
#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

#include "app/event_log_view.h"
#include "app/form_setting.h"
#include "device/sim_instrument.h"

class AppFixture : public ::testing::Test {
protected:
    // Starts the window; with a serial an instrument is plugged in at "sim:0".
    void startWindow(const std::u32string& serial = {}, LoadedSettings settings = {})
    {
        auto transport = std::make_unique<limer::SimTransport>();
        transport_ = transport.get();
        if (!serial.empty())
            plug(serial);
        FormOptions options;
        options.transport = std::move(transport);
        options.settings = std::move(settings);
        options.manualTimers = true;
        options.errorReporter = [this](const QString& message) { errors_ << message; };
        configure(options);
        form_ = std::make_unique<TFormSetting>(std::move(options));
    }
    // Last changes to the options before the window is built.
    virtual void configure(FormOptions&) {}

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

    // One Timer1 tick with its discovery done and applied.
    void tick()
    {
        form_->Timer1Timer();
        ASSERT_TRUE(form_->waitForIdle());
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (int i = 0; i < form_->eventLogList->count(); ++i)
            lines << form_->eventLogList->item(i)->text();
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

    template <class W = QWidget>
    W* control(const char* name) const
    {
        return form_->findChild<W*>(QString::fromLatin1(name));
    }

    void TearDown() override
    {
        form_.reset();
        QCoreApplication::processEvents();
    }

    limer::SimTransport* transport_ = nullptr;
    std::map<std::string, std::shared_ptr<limer::SimInstrument>> instruments_;  // owned by the window's worker
    std::unique_ptr<TFormSetting> form_;
    QStringList errors_;
};
