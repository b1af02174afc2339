#include "favorites/bind.h"

#include <memory>

#include "favorites/bookmark_menu.h"
#include "favorites/bookmarks.h"
#include "favorites/frm_add_delete.h"
#include "main/frm_main.h"
#include "toolkit/host/own_file.h"

namespace favorites {

namespace {

// What this folder keeps for the run; the handlers below share it.
struct Favorites {
    Favorites(app::Windows& w, toolkit::OwnFilePlace place)
        : bookMarks(w.module, w.main.mnuBookMark_Fold, std::move(place)),
          menu(w.module, w.main, w.addDelete, bookMarks) {}
    BookMarks bookMarks;
    BookMarkMenu menu;
};

}  // namespace

void Bind(app::Windows& w) {
    const auto favorites =
        std::make_shared<Favorites>(w, toolkit::PlaceOwnFile(BookMarks::kFileName));
    auto& main = w.main;

    main.Links().LoadBookMarks = [favorites] { favorites->bookMarks.LoadBookMarks(); };
    main.Links().SaveBookMarks = [favorites] { favorites->bookMarks.SaveBookMarks(); };

    main.mnuBookMark.OnClick = [favorites] { favorites->menu.mnuBookMark_Click(); };
    main.mnuBookMark_Add.OnClick = [favorites] { favorites->menu.mnuBookMark_Add_Click(); };
    main.mnuBookMark_Fold.OnClick = [favorites](int i) {
        favorites->menu.mnuBookMark_Fold_Click(i);
    };
    main.mnuBookMark_Del.OnClick = [favorites] { favorites->menu.mnuBookMark_Del_Click(); };

    w.addDelete.ClearBookMarkMenu = [favorites] { favorites->bookMarks.ClearBookMarkMenu(); };
    w.addDelete.FillBookMarkMenu = [favorites] { favorites->bookMarks.FillBookMarkMenu(); };
}

}  // namespace favorites
