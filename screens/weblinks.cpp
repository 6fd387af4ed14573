/*
 * Builds the game's web addresses from build-time macros, which default to empty so that every
 * address is then "". Open turns an empty address or a failed open into a message shown once.
 */
#include "screens/weblinks.h"

#include <algorithm>

#include "engine/services.h"

#ifndef VMQ_WEB_HOST
#define VMQ_WEB_HOST ""
#endif
#ifndef VMQ_PROMO_PICTURES
#define VMQ_PROMO_PICTURES ""
#endif
#ifndef VMQ_PROMO_CAPTIONS
#define VMQ_PROMO_CAPTIONS ""
#endif

namespace weblinks {

std::string Compose(std::string_view host, std::string_view path) {
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (host.empty()) return "";
  return std::string(host) + std::string(path);
}

std::string ListEntry(std::string_view list, int index) {
  int at = 0;
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && list[pos] == ' ') ++pos;
    // find gives npos after the last word; min turns that into the list's end.
    const size_t end = std::min(list.find(' ', pos), list.size());
    // `at` counts only nonempty words, so runs of spaces make no empty entries: in "  a  b", index
    // 1 is "b".
    if (end > pos && at++ == index) return std::string(list.substr(pos, end - pos));
    pos = end;
  }
  return "";
}

std::string ProductPage() { return Compose(VMQ_WEB_HOST, "/velmoquin/?r=vmq"); }
std::string MakerPage() { return Compose(VMQ_WEB_HOST, "/?r=vmq"); }
std::string ScoreSubmitPrefix() { return Compose(VMQ_WEB_HOST, "/cgi-bin/gameres.pl?g=vmq&e="); }
std::string PromoPicture(int title) { return title < 0 ? "" : ListEntry(VMQ_PROMO_PICTURES, title); }
std::string PromoCaption(int title) { return title < 0 ? "" : ListEntry(VMQ_PROMO_CAPTIONS, title); }

void Open(const std::string& address) {
  if (address.empty()) ShowMessageOnce(kNoAddressesMessage);
  else if (!OpenDocument(address.c_str())) ShowMessageOnce(kNotOpenedMessage);
}

}  // namespace weblinks
