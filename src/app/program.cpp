#include "app/program.h"

#include "about/bind.h"
#include "about/frm_about.h"
#include "favorites/bind.h"
#include "favorites/frm_add_delete.h"
#include "main/bind.h"
#include "main/frm_main.h"
#include "thumbs/bind.h"
#include "viewer/bind.h"
#include "viewer/frm_full_screen.h"

namespace app {

struct Program::Forms {
    explicit Forms(Module& module) : addDelete(module), main(module) {}
    viewer::frmFullScreen fullScreen;
    about::frmAbout about;
    favorites::frmAddDelete addDelete;
    main_window::frmMain main;
};

// Made in the order each needs the one before, which is not the order of the members.
Program::Program() {
    forms_ = std::make_unique<Forms>(module_);
    windows_ = std::make_unique<Windows>(
        Windows{module_, forms_->main, forms_->fullScreen, forms_->addDelete, forms_->about});
    run_ = std::make_unique<thumbs::RunState>();
    favorites_ = std::make_unique<favorites::Favorites>(*windows_);
    BindStartAndShutdown();
    main_window::Bind(*windows_);
    viewer::Bind(*windows_);
    thumbs::Bind(*windows_, *run_);
    favorites::Bind(*windows_, *favorites_);
    about::Bind(*windows_);
}

// The main window's start-up ends with the favorites' load, and its shutdown begins with their
// save, before the other windows go.
void Program::BindStartAndShutdown() {
    Forms& f = *forms_;
    favorites::BookMarks& bookMarks = favorites_->bookMarks;
    f.main.OnLoad = [&f, &bookMarks] {
        f.main.Form_Load(f.about, f.fullScreen);
        bookMarks.LoadBookMarks();
    };
    f.main.OnUnload = [&f, &bookMarks](bool& cancel) {
        bookMarks.SaveBookMarks();
        f.main.Form_Unload(cancel, f.fullScreen, f.addDelete, f.about);
    };
}

// Defaulted here, where Forms is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
Program::~Program() = default;

void Program::Start() { forms_->main.Show(); }

main_window::frmMain& Program::Main() { return forms_->main; }
viewer::frmFullScreen& Program::FullScreen() { return forms_->fullScreen; }
favorites::frmAddDelete& Program::AddDelete() { return forms_->addDelete; }
about::frmAbout& Program::About() { return forms_->about; }

}  // namespace app
