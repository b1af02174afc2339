#pragma once

#include <string>

#include "toolkit/picture/picture.h"
#include "toolkit/window/form.h"
#include "toolkit/window/picture_box.h"
#include "toolkit/window/widgets.h"

namespace about {

// What the box shows of the application metadata.
struct AboutTexts {
    std::string title;
    int major = 0;
    int minor = 0;
    std::string comments;
    std::string legalCopyright;
};

// The texts as the executable's version metadata holds them.
AboutTexts MetadataTexts();

// The About box: title, version, home page and copyright from the version metadata.
class frmAbout : public toolkit::Form {
  public:
    frmAbout();

    // In tab order, so that cmdOK holds the focus when the box first opens.
    toolkit::CommandButton cmdOK;
    toolkit::PictureBox picIcon;
    toolkit::Label lblTitle;
    toolkit::Label lblVersion;
    toolkit::TextBox txtDisclaimer;
    toolkit::TextBox txtHttp;
    toolkit::Label Label1;
    toolkit::Label Label2;

    // The handlers; about::Bind connects them.
    void Form_Load(const toolkit::Picture& mainIcon, const AboutTexts& texts);
    void Form_Unload(bool& cancel);
    void cmdOK_Click();
};

}  // namespace about
