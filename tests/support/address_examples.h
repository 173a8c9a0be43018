// SPDX-License-Identifier: MIT
// Addresses and the customer barcode data that the Japan Post rules give for them: the
// worked examples of the postal manual (and of the summaries that complete it), each rule
// on its own, and the character forms.  Shared by the library's own tests, the exported
// functions' tests on both platforms and the comparison with zint.
#pragma once

#include <ostream>

namespace address_examples {

struct Example {
  const char *name;     // what the case shows
  const char *postal;   // the postal code as the caller writes it
  const char *town;     // the town area name for the full-address form, or null
  const char *address;  // part B, or the full address when town is set (UTF-8)
  const char *data;     // the data for yubar00, or null when refused
  int result;           // what the exported function returns: characters cut, or the failure
  const char *code;     // the 20 code characters yubar00 makes of the data, where the source shows them
};

inline void PrintTo(const Example &e, std::ostream *os) { *os << e.name; }

// The manual's worked examples.
const Example kWorkedExamples[] = {
    {"kasumigaseki", "100-0013", "霞が関", "東京都千代田区霞が関1丁目3番2号 郵便プラザ503室",
     "10000131-3-2-503", 0, "10000131-3-2-503dddd"},
    {"kasumigaseki_part_b", "100-0013", nullptr, "1丁目3番2号 郵便プラザ503室",
     "10000131-3-2-503", 0, "10000131-3-2-503dddd"},
    {"midoricho", "263-0023", "緑町", "千葉県稲毛区緑町3丁目30-8 郵便ビル403号",
     "26300233-30-8-403", 0, nullptr},
    {"small_district_in_part_b", "014-0113", "堀見内", "秋田県大仙市堀見内南田茂木 添60-1",
     "014011360-1", 0, nullptr},
    {"kita6jo_higashi_4chome", "060-0906", "北六条東", "北海道札幌市東区北六条東4丁目 郵便センター6号館",
     "06009064-6", 0, nullptr},
    {"kita6jo_higashi_8chome", "065-0006", "北六条東", "北海道札幌市東区北六条東8丁目 郵便センター10号館",
     "06500068-10", 0, nullptr},
    {"basic_rules_every_stage", "273-0102", nullptr, "東3丁目-20-5 郵便・A&bコーポB604号",
     "27301023-20-5B604", 0, "27301023-20-5a1604dd"},
    {"kanji_chome", "154-0023", "若林", "東京都世田谷区若林三丁目16番4号 郵政 マンション205号",
     "15400233-16-4-205", 0, "15400233-16-4-205ddd"},
    {"hyphens_beside_letters", "910-0067", "新田塚", "福井県福井市新田塚3丁目80-25 J1ビル2-B",
     "91000673-80-25J1-2B", 0, "91000673-80-25a91-2a"},
    {"letter_between_numbers", "350-1106", "大字小室", "埼玉県川越市大字小室22-1郵政団地 A棟308号室",
     "350110622-1A308", 0, "350110622-1a0308dddd"},
    {"floor_f", "317-0055", "宮田町", "茨城県日立市宮田町6丁目7-14 ABCビル2F",
     "31700556-7-14-2", 0, "31700556-7-14-2ddddd"},
    {"cut_at_position_20", "064-0804", "南四条西", "北海道札幌市中央区南四条西29丁目1524-23 第2郵便ハウス501",
     "064080429-1524-23-2-", 3, "064080429-1524-23-2-"},
    {"large_business", "100-8792", nullptr, "", "1008792", 0, "1008792ddddddddddddd"},
    {"po_box", "980-8691", nullptr, "215", "9808691215", 0, "9808691215dddddddddd"},
    {"po_box_written_out", "980-8691", nullptr, "私書箱第215号", "9808691215", 0,
     "9808691215dddddddddd"},
    // From the summaries that complete the manual's rules.
    {"kanji_banchi", "1000001", nullptr, "百一番地", "1000001101", 0, nullptr},
    {"kanji_chome_banchi_go", "198-0036", "河辺町", "東京都青梅市河辺町十一丁目六番地一号 郵便タワー601",
     "198003611-6-1-601", 0, nullptr},
    {"letters_alone_in_a_name", "1000001", nullptr, "出口 6-7 LプラザB 106", "10000016-7LB106", 0,
     nullptr},
    {"floor_10f", "110-0016", "台東", "東京都台東区台東5-6-3 ABCビル10F", "11000165-6-3-10", 0,
     nullptr},
};

// Part B and the address number that the rules take from it (after postal code 1000001).
struct RuleCase {
  const char *name;
  const char *address;
  const char *number;
};

inline void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.name; }

const RuleCase kRuleCases[] = {
    // Kanji numerals directly before each word that numbers stand before.
    {"numeral_before_chome", "三丁目5", "3-5"},
    {"numeral_before_cho", "三丁5", "3-5"},
    {"numeral_before_banchi", "三番地5", "3-5"},
    {"numeral_before_ban", "三番5", "3-5"},
    {"numeral_before_go", "三号5", "3-5"},
    {"numeral_before_chiwari", "三地割5", "3-5"},
    {"numeral_before_sen", "三線5", "3-5"},
    {"numeral_before_no", "三の5", "3-5"},
    {"numeral_before_katakana_no", "三ノ5", "3-5"},
    {"numeral_before_chi_alone_stays_kanji", "三地5", "5"},
    {"numeral_before_other_kanji_stays_kanji", "三条5", "5"},
    {"numeral_after_no_at_the_end_is_lost", "三番地の五", "3"},
    {"numeral_alone_after_no", "三の五", "3"},
    {"kanji_floor_is_lost", "5番三階", "5"},
    {"kanji_one_as_a_dash", "3一20", "3-20"},
    // Reading the numerals.
    {"ten", "十丁目", "10"},
    {"eleven", "十一丁目", "11"},
    {"twenty_three", "二十三番地", "23"},
    {"ninety_nine", "九十九番", "99"},
    {"hundred", "百番地", "100"},
    {"hundred_one", "百一番地", "101"},
    {"thousands", "千二百三十四番地", "1234"},
    {"three_thousand_five", "三千五番地", "3005"},
    {"digit_by_digit", "一〇一号", "101"},
    {"digit_by_digit_keeps_a_leading_zero", "〇一号", "01"},
    {"zero_sign_rei", "二零三号", "203"},
    {"multipliers_twice_are_no_number", "十十丁目5", "5"},
    {"multipliers_rising_are_no_number", "百千番地5", "5"},
    {"zero_among_multipliers_is_no_number", "千〇五番地5", "5"},
    {"old_numeral_forms_are_kanji", "参丁目5", "5"},
    // Floors.
    {"floor_f", "2F", "2"},
    {"floor_f_before_a_room", "2F201", "2-201"},
    {"floor_lower_case_f", "2f", "2"},
    {"floor_full_width", "２Ｆ", "2"},
    {"floor_after_a_letter_and_digit", "B1F", "B1"},
    {"floor_kanji", "2階201号室", "2-201"},
    {"floor_kanji_at_the_end", "2階", "2"},
    {"f_not_after_a_digit_is_a_letter", "F2", "F2"},
    {"letter_after_a_floor_stands_alone", "2FA", "2A"},
    // Letters alone and in runs.
    {"letter_between_digits", "1A2", "1A2"},
    {"letter_between_hyphens", "1-A-2", "1A2"},
    {"letter_at_the_start", "A1", "A1"},
    {"letter_after_a_blank", "1 A", "1A"},
    {"lower_case_letter", "a1", "A1"},
    {"full_width_letter", "ａ1", "A1"},
    {"run_of_letters", "ABC棟1", "1"},
    {"run_between_digits", "1AB2", "1-2"},
    {"lower_case_run", "ab1", "1"},
    {"full_width_run", "ＡＢ1", "1"},
    {"deleted_sign_joins_letters_into_a_run", "1A・B2", "1-2"},
    {"ampersand_joins_letters_into_a_run", "1A&B2", "1-2"},
    {"letters_alone_in_a_name", "6-7 LプラザB 106", "6-7LB106"},
    // Hyphens and what counts as one.
    {"hyphen_2010", "1\u20102", "1-2"},
    {"hyphen_2011", "1\u20112", "1-2"},
    {"hyphen_2012", "1\u20122", "1-2"},
    {"hyphen_2013", "1\u20132", "1-2"},
    {"hyphen_2014", "1\u20142", "1-2"},
    {"hyphen_2015", "1\u20152", "1-2"},
    {"hyphen_2043", "1\u20432", "1-2"},
    {"hyphen_2212", "1\u22122", "1-2"},
    {"hyphen_fe58", "1\uFE582", "1-2"},
    {"hyphen_fe63", "1\uFE632", "1-2"},
    {"hyphen_ff0d", "1\uFF0D2", "1-2"},
    {"long_vowel_after_digits", "1ー2ー3", "1-2-3"},
    {"half_width_long_vowel_after_a_digit", "1ｰ2", "1-2"},
    {"long_vowel_after_kanji_is_katakana", "3丁目ー", "3"},
    {"long_vowel_in_a_name", "コーポ1", "1"},
    {"hyphens_written_twice", "1--2", "1-2"},
    {"hyphen_at_the_start", "-1", "1"},
    {"hyphen_written_at_the_end_stays", "1-2-", "1-2-"},
    {"hyphen_before_a_name_at_the_end_stays", "1-ビル", "1-"},
    {"name_at_the_end_goes", "1ビル", "1"},
    {"name_and_hyphen_are_one", "1ビル-2", "1-2"},
    // Deleted signs close up.
    {"full_stop", "1.2", "12"},
    {"slash", "3/4", "34"},
    {"ampersand", "1&2", "12"},
    {"middle_dot", "1・2", "12"},
    {"half_width_middle_dot", "1･2", "12"},
    {"full_width_full_stop", "１．２", "12"},
    // Full-width forms and other signs.
    {"full_width_digits_and_hyphen", "３丁目２０－５", "3-20-5"},
    {"ideographic_space", "1　2", "1-2"},
    {"brackets", "1（2）", "1-2"},
    {"number_sign", "1#2", "1-2"},
    {"wave_dash", "1〜2", "1-2"},
    {"circled_digit_is_a_sign", "①2", "2"},
    {"roman_numeral_is_a_sign", "Ⅲ2", "2"},
    {"half_width_katakana", "ﾋﾞﾙ1", "1"},
    {"po_box", "私書箱215", "215"},
    {"every_script", "1Ωμ2Жй3ابت4אבनम5ไทย한국6\xF0\x9F\x98\x80\xF0\xA0\x80\x8B" "7",
     "1-2-3-4-5-6-7"},
};

}  // namespace address_examples
