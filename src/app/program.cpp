#include "app/program.h"

#include "about/bind.h"
#include "about/frm_about.h"
#include "favorites/bind.h"
#include "favorites/frm_add_delete.h"
#include "main/frm_main.h"
#include "thumbs/bind.h"
#include "viewer/bind.h"
#include "viewer/frm_full_screen.h"

namespace app {

struct Program::Forms {
    explicit Forms(Module& module)
        : addDelete(module),
          main(module, main_window::MainLinks{&about, &fullScreen, &addDelete}) {}
    // Secondary windows first: the main window's links point at them.
    viewer::frmFullScreen fullScreen;
    about::frmAbout about;
    favorites::frmAddDelete addDelete;
    main_window::frmMain main;
};

Program::Program()
    : forms_(std::make_unique<Forms>(module_)),
      windows_(std::make_unique<Windows>(
          Windows{module_, forms_->main, forms_->fullScreen, forms_->addDelete, forms_->about})) {
    viewer::Bind(*windows_);
    thumbs::Bind(*windows_);
    favorites::Bind(*windows_);
    about::Bind(*windows_);
}

Program::~Program() = default;

void Program::Start() { forms_->main.Show(); }

main_window::frmMain& Program::Main() { return forms_->main; }
viewer::frmFullScreen& Program::FullScreen() { return forms_->fullScreen; }
favorites::frmAddDelete& Program::AddDelete() { return forms_->addDelete; }
about::frmAbout& Program::About() { return forms_->about; }

}  // namespace app
