#include "about/frm_about.h"

#include "toolkit/window/application.h"

namespace about {

namespace {

toolkit::FormStyle AboutStyle() {
    toolkit::FormStyle style;
    style.caption = "バージョン情報";
    style.border = toolkit::BorderStyle::FixedDialog;
    style.innerWidthTwips = 5730;
    style.innerHeightTwips = 1260;
    style.showInTaskbar = false;
    return style;
}

// Read-only, borderless, on the button face: the texts look like labels but can be selected.
toolkit::TextBoxStyle PlainTextStyle() {
    toolkit::TextBoxStyle style;
    style.border = false;
    style.readOnly = true;
    style.backColor = toolkit::colors::kButtonFace;
    return style;
}

toolkit::PictureBoxStyle IconStyle() {
    toolkit::PictureBoxStyle style;
    style.autoSize = true;
    return style;
}

}  // namespace

AboutTexts MetadataTexts() {
    namespace App = toolkit::App;
    return {App::Title(), App::Major(), App::Minor(), App::Comments(), App::LegalCopyright()};
}

frmAbout::frmAbout()
    : toolkit::Form(AboutStyle()),
      cmdOK(*this, {4260, 840, 1310, 345}, "OK"),
      picIcon(*this, {240, 240, 540, 540}, IconStyle()),
      lblTitle(*this, {960, 240, 4575, 255}, "ソフトウェア"),
      lblVersion(*this, {960, 480, 4575, 255}, "バージョン"),
      txtDisclaimer(*this, {1680, 960, 2415, 270}, PlainTextStyle()),
      txtHttp(*this, {1680, 720, 2415, 255}, PlainTextStyle()),
      Label1(*this, {960, 720, 615, 255}, "HP"),
      Label2(*this, {960, 960, 615, 255}, "著作権") {
    toolkit::SetTabOrder(
        {&cmdOK, &picIcon, &lblTitle, &lblVersion, &txtDisclaimer, &txtHttp, &Label1, &Label2});
    SetDefaultButton(&cmdOK);
    SetCancelButton(&cmdOK);
}

void frmAbout::Form_Load(const toolkit::Picture& mainIcon, const AboutTexts& texts) {
    picIcon.SetPicture(mainIcon);
    SetIcon(mainIcon);  // the title bar too, where the window manager shows one
    SetCaption(texts.title + "のバージョン情報");
    lblTitle.SetCaption("ソフトウェア  " + texts.title);
    // The integers, not the version string: 1.7 here, where the string says "1.07".
    lblVersion.SetCaption("バージョン  " + std::to_string(texts.major) + "." +
                          std::to_string(texts.minor));
    txtHttp.SetText(texts.comments);
    txtDisclaimer.SetText(texts.legalCopyright);
}

// A shown box only hides, and stays loaded with its texts; a hidden one lets the unload go on,
// which is how the main window's shutdown unloads it.
void frmAbout::Form_Unload(bool& cancel) {
    if (Visible()) {
        Hide();
        cancel = true;
    }
}

void frmAbout::cmdOK_Click() { Unload(); }

}  // namespace about
