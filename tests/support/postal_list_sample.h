// SPDX-License-Identifier: MIT
// A small postal-code list in the KEN_ALL format, as Japan Post writes it: 15 columns,
// quoted text, CRLF line ends, half-width katakana readings, a town area name continued
// over two rows, notes in brackets, a representative entry, whole-municipality entries.
// UTF-8 here; tests turn it into code page 932 as the published file is.
#pragma once

#include <string>

namespace postal_list_sample {

inline std::string row(const char *local, const char *old, const char *postal, const char *kana,
                       const char *prefecture, const char *city, const char *town,
                       const char *flags = "0,0,0,0,0,0") {
  return std::string("\"") + local + "\",\"" + old + "\",\"" + postal + "\",\"ｶﾅ\",\"ｶﾅ\",\"" +
         kana + "\",\"" + prefecture + "\",\"" + city + "\",\"" + town + "\"," + flags + "\r\n";
}

inline std::string list() {
  return row("13101", "100  ", "1000000", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "東京都", "千代田区",
             "以下に掲載がない場合") +
         row("13101", "100  ", "1000013", "ｶｽﾐｶﾞｾｷ(ﾂｷﾞﾉﾋﾞﾙｦﾉｿﾞｸ)", "東京都", "千代田区",
             "霞が関（次のビルを除く）", "0,0,1,0,0,0") +
         row("12103", "263  ", "2630023", "ﾐﾄﾞﾘﾁｮｳ", "千葉県", "千葉市稲毛区", "緑町",
             "0,0,1,0,0,0") +
         row("01103", "060  ", "0600906", "ｷﾀ6ｼﾞｮｳﾋｶﾞｼ(1-7ﾁｮｳﾒ)", "北海道", "札幌市東区",
             "北六条東（１～７丁目）", "1,0,1,0,0,0") +
         row("01103", "065  ", "0650006", "ｷﾀ6ｼﾞｮｳﾋｶﾞｼ(8-20ﾁｮｳﾒ)", "北海道", "札幌市東区",
             "北六条東（８～２０丁目）", "1,0,1,0,0,0") +
         // A name too long for one row goes on in the next, with the same postal code.
         row("07201", "96012", "9601241", "ｵｵｻﾞｿｳｼﾞｭｳ(ｶﾐｿｳｼﾞｭｳ､", "福島県", "福島市",
             "大笹生（上笹生、下笹生、", "1,1,0,0,0,0") +
         row("07201", "96012", "9601241", "ｼﾓｿｳｼﾞｭｳ)", "福島県", "福島市",
             "中笹生、１～３丁目）", "1,1,0,0,0,0") +
         row("13362", "10003", "1000301", "ﾄｼﾏﾑﾗｲﾁｴﾝ", "東京都", "利島村", "利島村一円") +
         row("08546", "30604", "3060433", "ｻｶｲﾏﾁﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ", "茨城県", "猿島郡境町",
             "境町の次に番地がくる場合");
}

}  // namespace postal_list_sample
