// The web addresses the game opens. They are build settings, not part of the
// program: the host of the game's own pages (cmake -DVMQ_WEB_HOST=https://...)
// and the pages of the four promoted titles (-DVMQ_PROMO_PICTURES="a b c d",
// -DVMQ_PROMO_CAPTIONS="a b c d"). While a setting is empty its address is ""
// and nothing is opened.
#pragma once

#include <string>
#include <string_view>

namespace weblinks {

constexpr int kPromoTitles = 4;

std::string ProductPage();        // the host + "/velmoquin/?r=vmq"
std::string MakerPage();          // the host + "/?r=vmq"
std::string ScoreSubmitPrefix();  // the host + "/cgi-bin/gameres.pl?g=vmq&e="
std::string PromoPicture(int title);  // 0-3; "" outside
std::string PromoCaption(int title);

// The host (without a trailing "/") followed by the path; "" without a host.
std::string Compose(std::string_view host, std::string_view path);
// The `index`th address of a space-separated list, or "".
std::string ListEntry(std::string_view list, int index);

// What the player is told, once in a run each: this build has no address
// for a page, or the browser did not take one.
inline constexpr const char* kNoAddressesMessage = "This copy of the game cannot open web pages.";
inline constexpr const char* kNotOpenedMessage = "The web page could not be opened.";

// Opens the address in the browser. An empty one opens nothing.
void Open(const std::string& address);

}  // namespace weblinks
