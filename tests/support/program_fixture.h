#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program.h"
#include "main/frm_main.h"
#include "support/fixtures.h"
#include "viewer/frm_full_screen.h"

namespace testsupport {

// A program on test drives, started as the executable starts it, and unloaded at the end.
class ProgramTest : public ::testing::Test {
  protected:
    void StartProgram() {
        program_ = std::make_unique<app::Program>();
        program_->Start();
    }
    void TearDown() override {
        if (program_ && program_->Main().Loaded()) program_->Main().Unload();
        program_.reset();
    }
    // Makes a folder under drive C: and returns its path in the program's form.
    std::string MakeFolder(const std::string& name) {
        std::filesystem::create_directories(drives_.C() / name);
        return "C:\\" + name;
    }
    std::filesystem::path HostC(const std::string& name) const { return drives_.C() / name; }

    app::Program& program() { return *program_; }
    main_window::frmMain& main() { return program_->Main(); }
    viewer::frmFullScreen& viewer() { return program_->FullScreen(); }

    TestDrives drives_;
    std::unique_ptr<app::Program> program_;
};

}  // namespace testsupport
