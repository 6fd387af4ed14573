/*
 * Builds one row per dialog from VMQ_DIALOGS, each pairing its global with a maker that creates
 * and lays it out. A compile-time check makes sure the deletion places number the rows from 1
 * without gaps or repeats.
 */
#include "screens/dialogs.h"

#include "screens/aconfirmwnd.h"
#include "screens/agameoverwnd.h"
#include "screens/ahelpdialogwnd.h"
#include "screens/amenuwnd.h"
#include "screens/aoptionswnd.h"
#include "screens/areklamawnd.h"
#include "screens/astatisticswnd.h"
#include "screens/atop10wnd.h"
#include "screens/globals.h"

namespace {

template <class Dialog>
void MakeDialog(OWindow* owner, OEngine*& global) {
  auto* dialog = new Dialog(owner, 0, 0, 800, 600);
  global = dialog;
  dialog->Layout();
}

#define VMQ_DIALOG_ROW(type, global, shown, redraw, deleted) \
  {&global, MakeDialog<type>, DialogShown::shown, RedrawMode::redraw, deleted},
constexpr DialogRow kDialogs[] = {VMQ_DIALOGS(VMQ_DIALOG_ROW)};
#undef VMQ_DIALOG_ROW

consteval bool DeletionOrderHolds() {
  constexpr int count = static_cast<int>(std::size(kDialogs));
  // With 11 rows, each place from 1 to 11 must belong to exactly one row; a repeat or a gap stops
  // the build.
  for (int place = 1; place <= count; ++place) {
    int rows = 0;
    for (const DialogRow& row : kDialogs) rows += row.deletedAt == place;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(DeletionOrderHolds(), "every dialog needs its own place in the order of deletion, from 1 on");

}  // namespace

std::span<const DialogRow> Dialogs() { return kDialogs; }

// Matches on the address of the global, not its value, so it works before the dialog is made.
const DialogRow* DialogRowOf(OEngine* const& global) {
  for (const DialogRow& row : kDialogs)
    if (row.global == &global) return &row;
  return nullptr;
}
