#pragma once

#include "favorites/bookmark_menu.h"
#include "favorites/bookmarks.h"
#include "module/windows.h"

namespace favorites {

// What this folder keeps while the program runs: the list with its file, and the menu's
// commands. The program owns it and hands it to Bind; the favorites file lies where
// PlaceBookmarks puts it.
struct Favorites {
    explicit Favorites(const app::Windows& windows);
    BookMarks bookMarks;
    BookMarkMenu menu;
};

// Connects this folder's handlers to the windows' events.
void Bind(app::Windows windows, Favorites& favorites);

}  // namespace favorites
