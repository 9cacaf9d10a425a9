/*
 * Tests the item tree that FormDescription builds from a description and what each item holds. The
 * EveryElement fixture parses kEveryElement, a description with every element kind, once per test,
 * and compares the renderTree drawing with kEveryElementTree. child fetches a top-level item by
 * index and type so that the tests can read its operands. Further tests cover placeholder
 * substitution in variable names, small forms, defaults of spin, number and combo operands, a
 * parameter-form root, and the right and bottom edges of items.
 */
#include "records/form/FormDescription.h"

#include <gtest/gtest.h>

namespace {

// A small form with every element kind.
const char *const kEveryElement = R"(; Formularz testowy
BEGIN
  LABEL 'Tytuł:' ON 5, 10
  FIELD '245Z.1.1.1.1' ON 90, 10
  FIELD '020Z.1.1.1.1' LIMIT 13 PASSWORD ON 90, 35, 150
  FIELD '008Z.1.1.1.1' MASK '999999;0; ' ON 90, 60, 80
  DICTIONARY '100Z.1.1.1.1' ON 90, 85, 300
  DATE '260Z.1.1.1.1' ON 90, 110, 100
  NUMBER '300Z.1.1.1.1' MASK SIGNED 8, 2 ON 90, 135, 100
  SPIN '301Z.1.1.1.1' MASK 4 LIMIT 0, 99 ON 90, 160, 60
  COMBO '041Z.1.1.1.1' MASK 'pol|polski|eng|angielski|a~b||' ON 90, 185, 120
  CHECK 'ZNACZNIK' MASK 'Zatwierdzony' ON 90, 210, 120
  MEMO '500Z.1.1.1.1' MULTILINE LIMIT 2000 ON 90, 235, 300, 60
  MARKERS '650Z.1.1.1.1' MASK '^|a|Temat|xx|Poddział' ON 90, 300, 300, 0
  TEXT 'OPIS' ON 400, 10, 200, 469 - 20
  PANEL 'PODGLAD' ON 400, 10, 200, 100
  BUTTON 'ZAPISZ' MASK 'Zapisz' DEFAULT ON 5, 400, 80, 25
  SPEED 'SZUKAJ' MASK 'lupa.bmp' ON 90, 400, 25, 25
  MENU 'a|Pierwsza|b|Druga|' LABEL 'Menu' ON 120, 400
  MENU 'a|Pierwsza|' MASK 'menu.bmp' ON 200, 400, 20, 20
  NO 'Egz. #' ON 5, 430
  ON 10, 450 BEGIN
    LABEL 'W grupie' ON 0, 0
  END
  LIST '#' OF 3 ON 5, 480, 400, 90 BEGIN
    NO '#.' ON 0, 0
    FIELD '700Z.1.1.#.1' ON 20, 0, 300
  END
  TABLE '#' OF 3 MASK '100|Sygnatura|852Z.1.1.#.1||60|Cena|365Z.1.1.#.1|' ON 5, 580, 400, 100
  TABS ON 5, 700, 400, 200
    'Opis' BEGIN FIELD '246Z.1.1.1.1' ON 0, 0 END
    'Uwa' + 'gi' BEGIN MEMO '590Z.1.1.1.1' ON 0, 0, 380, 150 END
  END
  FORM 'PODFORMULARZ' MASK 'Egzemplarze' SPEED 'egz.bmp' ON 5, 910, 300, 1010 BEGIN
    FIELD '876Z.1.1.1.1' ON 5, 5
  END
  DYNAMIC 'LISTA' OF '@' ON 5, 1020, 400, 200
    'A' BEGIN FIELD '900Z.1.1.@.1' ON 0, 0 END
    'B' BEGIN CHECK '901Z.1.1.@.1' MASK 'Tak' ON 0, 0 END
  END
END
)";

// FORM's third and fourth operands are its right and bottom edges, drawn as width and height: 300
// - 5 = 295 and 1010 - 910 = 100. A FIELD with MASK is drawn as my_mask, and a field or inner
// check with no width gets 200. The TEXT height 469 - 20 is drawn as 449 because the symbol is
// taken at 469.
const char *const kEveryElementTree = R"(my_formular (0, 0)
  my_label (5, 10)
  my_lineedit '245Z.1.1.1.1' (90, 10, 200)
  my_lineedit '020Z.1.1.1.1' (90, 35, 150)
  my_mask '008Z.1.1.1.1' (90, 60, 80)
  my_KHW '100Z.1.1.1.1' (90, 85, 300)
  my_date '260Z.1.1.1.1' (90, 110, 100)
  my_number '300Z.1.1.1.1' (90, 135, 100)
  my_spin '301Z.1.1.1.1' (90, 160, 60)
  my_combo '041Z.1.1.1.1' (90, 185, 120)
  my_check 'ZNACZNIK' (90, 210, 120)
  my_memo '500Z.1.1.1.1' (90, 235, 300, 60)
  my_markedit '650Z.1.1.1.1' (90, 300, 300, 0)
  my_text 'OPIS' (400, 10, 200, 449)
  my_panel 'PODGLAD' (400, 10, 200, 100)
  my_button 'ZAPISZ' (5, 400, 80, 25)
  my_speed 'SZUKAJ' (90, 400, 25, 25)
  my_menu (120, 400, 0, 20)
  my_menu (200, 400, 20, 20)
  my_lp (5, 430)
  my_formular (10, 450)
    my_label (0, 0)
  my_list (5, 480, 400, 90)
    my_lp (0, 0)
    my_lineedit '700Z.1.1.#.1' (20, 0, 300)
  my_table (5, 580, 400, 100)
  my_tabs (5, 700, 400, 200)
    my_formular (0, 0)
      my_lineedit '246Z.1.1.1.1' (0, 0, 200)
    my_formular (0, 0)
      my_memo '590Z.1.1.1.1' (0, 0, 380, 150)
  my_form 'PODFORMULARZ' (5, 910, 295, 100)
    my_lineedit '876Z.1.1.1.1' (5, 5, 200)
  my_dynamic 'LISTA' (5, 1020, 400, 200)
    my_formular (0, 0)
      my_lineedit '900Z.1.1.@.1' (0, 0, 200)
    my_formular (0, 0)
      my_check '901Z.1.1.@.1' (0, 0, 200)
)";

// Returns the top-level child at index as T and throws on another kind, which gtest reports as a
// test failure. An index that shifts after an edit to kEveryElement therefore fails loudly instead
// of reading the wrong item.
template <class T>
const T &child(const my_formular &parent, std::size_t index)
{
    const auto *item = dynamic_cast<const T *>(parent.children().at(index).get());
    if (!item)
        throw std::runtime_error("another kind of item");
    return *item;
}

class EveryElement : public testing::Test
{
protected:
    // A fatal assertion in SetUp skips the test body, so no test runs on a description that gave
    // messages; those messages are printed.
    void SetUp() override
    {
        form = FormDescription::parseText(QString::fromUtf8(kEveryElement));
        ASSERT_TRUE(form.messages.empty()) << FormDescription::renderMessages(form.messages).toStdString();
        ASSERT_TRUE(form.root);
    }
    const my_formular &root() const { return *form.root; }
    ParsedForm form;
};

} // namespace

TEST_F(EveryElement, BuildsTheTree)
{
    EXPECT_EQ(FormDescription::renderTree(root(), 469).toStdString(), std::string(kEveryElementTree));
    // The 38 matches the 38 lines of kEveryElementTree, so items() counts the root and every
    // nested item.
    EXPECT_EQ(root().items().size(), 38);
}

// The text's height is taken at the moment of use: while a tab's editors are built it follows
// the tab.
TEST_F(EveryElement, HeightSymbolWhileBuilding)
{
    // Index 12 is TEXT 'OPIS', whose height 469 - 20 stays unfolded. The same height gives 449
    // outside a scope and 600 - 20 = 580 inside one, because it is evaluated at each read.
    const auto &text = child<my_text>(root(), 12);
    EXPECT_EQ(*text.position().height, 449);
    // The scope lasts to the end of the test, so renderTree called without a height also draws
    // 580.
    HeightSymbolScope building(600);
    EXPECT_EQ(*text.position().height, 580);
    EXPECT_TRUE(FormDescription::renderTree(root()).contains(QStringLiteral("my_text 'OPIS' (400, 10, 200, 580)")));
}

TEST_F(EveryElement, FieldsHoldTheirOperands)
{
    EXPECT_EQ(child<my_label>(root(), 0).text, QStringLiteral("Tytuł:"));

    const auto &plain = child<my_lineedit>(root(), 1);
    EXPECT_EQ(plain.maxLength, 0);
    EXPECT_FALSE(plain.password);
    const auto &secret = child<my_lineedit>(root(), 2);
    EXPECT_EQ(secret.maxLength, 13);
    EXPECT_TRUE(secret.password);

    EXPECT_EQ(child<my_mask>(root(), 3).editMask(), QStringLiteral("999999;0; "));
    EXPECT_EQ(child<my_KHW>(root(), 4).kindName(), QStringLiteral("my_KHW"));
    EXPECT_EQ(child<my_date>(root(), 5).editMask(), QStringLiteral("99.99.9999;0; "));

    // The mask fills 8 places in all: two nines for the decimals, one comma, and five integer
    // places. SIGNED turns the first integer place into #, which gives #9999,99.
    const auto &number = child<my_number>(root(), 6);
    EXPECT_TRUE(number.signPlace);
    EXPECT_EQ(number.characters.evaluate(), 8);
    EXPECT_EQ(number.decimals.evaluate(), 2);
    EXPECT_EQ(number.editMask(), QStringLiteral("#9999,99;0; "));

    const auto &spin = child<my_spin>(root(), 7);
    EXPECT_EQ(spin.digits.evaluate(), 4);
    EXPECT_EQ(spin.minimum.evaluate(), 0);
    EXPECT_EQ(spin.maximum.evaluate(), 99);

    // The MASK is read as value|text pairs. A tilde in a value stands for a bar, so a~b is stored
    // as a|b, and an empty shown text becomes *.
    const auto &combo = child<my_combo>(root(), 8);
    EXPECT_EQ(combo.storedValues, (QStringList{"pol", "eng", "a|b"}));
    EXPECT_EQ(combo.shownTexts, (QStringList{"polski", "angielski", "*"}));

    EXPECT_EQ(child<my_check>(root(), 9).caption, QStringLiteral("Zatwierdzony"));

    const auto &memo = child<my_memo>(root(), 10);
    EXPECT_TRUE(memo.multiLine);
    EXPECT_EQ(memo.maxLength, 2000);

    // The first piece is the marker character, and each later pair gives a code and its text. The
    // code written twice, xx, gives an entry whose flag is set and whose text gains a trailing *.
    const auto &markers = child<my_markedit>(root(), 11);
    EXPECT_EQ(markers.markerCharacter(), u'^');
    EXPECT_EQ(markers.codes(), (QList<MarkerCode>{{u'a', u'a', false, QStringLiteral("Temat")},
                                                  {u'x', u'x', true, QStringLiteral("Poddział*")}}));

    EXPECT_EQ(child<my_panel>(root(), 13).variable(), QStringLiteral("PODGLAD"));

    const auto &button = child<my_button>(root(), 14);
    EXPECT_EQ(button.name(), QStringLiteral("ZAPISZ"));
    EXPECT_EQ(button.caption, QStringLiteral("Zapisz"));
    EXPECT_TRUE(button.isDefault);

    EXPECT_EQ(child<my_speed>(root(), 15).glyph, QStringLiteral("lupa.bmp"));

    // The string after MENU is kept as the definition. LABEL gives a caption and MASK a picture
    // file, both kept in captionOrPicture, and picture tells which one it is.
    const auto &labelMenu = child<my_menu>(root(), 16);
    EXPECT_EQ(labelMenu.definition, QStringLiteral("a|Pierwsza|b|Druga|"));
    EXPECT_EQ(labelMenu.captionOrPicture, QStringLiteral("Menu"));
    EXPECT_FALSE(labelMenu.picture);
    const auto &pictureMenu = child<my_menu>(root(), 17);
    EXPECT_EQ(pictureMenu.captionOrPicture, QStringLiteral("menu.bmp"));
    EXPECT_TRUE(pictureMenu.picture);

    const auto &numbered = child<my_lp>(root(), 18);
    EXPECT_EQ(numbered.substitutedText(QStringLiteral("#|7|")), QStringLiteral("Egz. 7"));
}

TEST_F(EveryElement, ContainersHoldTheirParts)
{
    const auto &list = child<my_list>(root(), 20);
    EXPECT_EQ(list.placeholder, QStringLiteral("#"));
    EXPECT_EQ(list.rows.evaluate(), 3);
    EXPECT_EQ(list.rowHeight().evaluate(), 29);
    EXPECT_EQ(list.children().size(), 2u);

    const auto &table = child<my_table>(root(), 21);
    EXPECT_EQ(table.rows.evaluate(), 3);
    EXPECT_EQ(table.rowHeight().evaluate(), 25);
    EXPECT_EQ(table.columns(), (QList<TableColumn>{{100, QStringLiteral("Sygnatura"), QStringLiteral("852Z.1.1.#.1"), {}},
                                                   {60, QStringLiteral("Cena"), QStringLiteral("365Z.1.1.#.1"), {}}}));

    // 'Uwa' + 'gi' is joined into one caption, and each caption's block becomes one child.
    const auto &tabs = child<my_tabs>(root(), 22);
    EXPECT_EQ(tabs.captions, (QStringList{"Opis", "Uwagi"}));
    EXPECT_EQ(tabs.children().size(), 2u);

    // right and bottom keep the operands as written, 300 and 1010, while the drawn tree shows 295
    // and 100.
    const auto &subform = child<my_form>(root(), 23);
    EXPECT_EQ(subform.caption, QStringLiteral("Egzemplarze"));
    EXPECT_EQ(subform.glyph, QStringLiteral("egz.bmp"));
    EXPECT_EQ(subform.right.evaluate(), 300);
    EXPECT_EQ(subform.bottom.evaluate(), 1010);

    const auto &dynamic = child<my_dynamic>(root(), 24);
    EXPECT_EQ(dynamic.controlVariable, QStringLiteral("@"));
    EXPECT_EQ(dynamic.caseValues, (QStringList{"A", "B"}));
}

TEST_F(EveryElement, VariableNamesAfterSubstitution)
{
    // The pair list replaces # by 7 and @ by 2 in each bound name, which reaches the list row, the
    // table column and the DYNAMIC's case fields. Both the subform's own name and the names in its
    // block are listed.
    const QStringList names = root().variableNames(QStringLiteral("#|7|@|2|"));
    EXPECT_TRUE(names.contains(QStringLiteral("245Z.1.1.1.1")));
    EXPECT_TRUE(names.contains(QStringLiteral("700Z.1.1.7.1")));
    EXPECT_TRUE(names.contains(QStringLiteral("852Z.1.1.7.1")));
    EXPECT_TRUE(names.contains(QStringLiteral("901Z.1.1.2.1")));
    EXPECT_TRUE(names.contains(QStringLiteral("PODFORMULARZ")));
    EXPECT_TRUE(names.contains(QStringLiteral("876Z.1.1.1.1")));
    EXPECT_FALSE(names.contains(QStringLiteral("a|Pierwsza|b|Druga|"))); // a menu binds nothing
}

TEST(FormSubstitution, PairByPairInOrder)
{
    // Pairs apply in order, each to the result of the one before. In the second case # becomes @
    // and then every @ becomes x, so a#b@ turns into axbx. An empty list changes nothing, and
    // extended appends one more pair.
    EXPECT_EQ(FormSubstitution::apply(QStringLiteral("245Z.1.1.#.1"), QStringLiteral("#|3|")), QStringLiteral("245Z.1.1.3.1"));
    EXPECT_EQ(FormSubstitution::apply(QStringLiteral("a#b@"), QStringLiteral("#|@|@|x|")), QStringLiteral("axbx"));
    EXPECT_EQ(FormSubstitution::apply(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    EXPECT_EQ(FormSubstitution::extended(QStringLiteral("#|1|"), QStringLiteral("@"), QStringLiteral("?")),
              QStringLiteral("#|1|@|?|"));
}

namespace {

struct SmallCase {
    const char *name;
    const char *text;
    const char *tree;
};

void PrintTo(const SmallCase &c, std::ostream *out)
{
    *out << c.name;
}

class SmallForms : public testing::TestWithParam<SmallCase> {};

} // namespace

TEST_P(SmallForms, BuildWithoutMessages)
{
    const ParsedForm form = FormDescription::parseText(QString::fromUtf8(GetParam().text));
    EXPECT_TRUE(form.messages.empty()) << FormDescription::renderMessages(form.messages).toStdString();
    // The height symbol is given as 469 here, so memo_as_tall_as_the_tab is drawn with the height
    // it was written with.
    EXPECT_EQ(FormDescription::renderTree(*form.root, 469), QString::fromUtf8(GetParam().tree));
}

// form_without_speed is drawn 190 by 80 at left 10 and top 20, which is 200 - 10 and 100 - 20.
INSTANTIATE_TEST_SUITE_P(Cases, SmallForms, testing::Values(
    SmallCase{"label", "BEGIN LABEL 'Tytuł:' ON 5, 10 END", "my_formular (0, 0)\n  my_label (5, 10)\n"},
    SmallCase{"field_default_width", "BEGIN FIELD '245Z.1.1.1.1' ON 90, 10 END",
              "my_formular (0, 0)\n  my_lineedit '245Z.1.1.1.1' (90, 10, 200)\n"},
    SmallCase{"group_position", "BEGIN ON 10 + 2 * 3, (20 - 4) / 3 BEGIN END END", "my_formular (0, 0)\n  my_formular (16, 5)\n"},
    SmallCase{"memo_as_tall_as_the_tab", "BEGIN MEMO 'x' ON 0, 0, 300, 469 END", "my_formular (0, 0)\n  my_memo 'x' (0, 0, 300, 469)\n"},
    SmallCase{"defaults_of_four", "BEGIN TEXT 't' ON 1, 2 END", "my_formular (0, 0)\n  my_text 't' (1, 2, 200, 100)\n"},
    SmallCase{"form_without_speed", "BEGIN FORM 'f' MASK 'Pod' ON 10, 20 BEGIN END END",
              "my_formular (0, 0)\n  my_form 'f' (10, 20, 190, 80)\n"},
    SmallCase{"menu_label_default_extent", "BEGIN MENU 'm' LABEL 'x' ON 1, 2 END", "my_formular (0, 0)\n  my_menu (1, 2, 0, 20)\n"},
    SmallCase{"spin_with_one_limit", "BEGIN SPIN 's' MASK 3 LIMIT 50 ON 1, 2, 40 END",
              "my_formular (0, 0)\n  my_spin 's' (1, 2, 40)\n"},
    SmallCase{"negative_position", "BEGIN LABEL 'x' ON -5, -(2 + 3) * 2 END", "my_formular (0, 0)\n  my_label (-5, -10)\n"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(FormItems, SpinRanges)
{
    const ParsedForm form = FormDescription::parseText(QStringLiteral(
        "BEGIN SPIN 'a' MASK 3 ON 0, 0  SPIN 'b' MASK 3 LIMIT 50 ON 0, 0  SPIN 'c' MASK LIMIT 7 ON 0, 0  "
        "SPIN 'd' MASK 3 LIMIT -5, 5 ON 0, 0 END"));
    ASSERT_EQ(form.messages.size(), 1u); // the broken width of 'c'
    auto spin = [&](int i) { return dynamic_cast<const my_spin *>(form.root->children().at(std::size_t(i)).get()); };
    // With MASK 3 and no LIMIT the range runs from 1 to 10000. A single LIMIT sets only the
    // maximum, and the minimum stays 1.
    EXPECT_EQ(spin(0)->minimum.evaluate(), 1);
    EXPECT_EQ(spin(0)->maximum.evaluate(), 10000);
    EXPECT_EQ(spin(1)->minimum.evaluate(), 1);
    EXPECT_EQ(spin(1)->maximum.evaluate(), 50);
    // 'c' has no digit count after MASK, which gives the one message, and its digits fall back to
    // 10.
    EXPECT_EQ(spin(2)->digits.evaluate(), 10);
    EXPECT_EQ(spin(3)->minimum.evaluate(), -5);
    EXPECT_EQ(spin(3)->maximum.evaluate(), 5);
}

TEST(FormItems, NumberMasks)
{
    const ParsedForm form = FormDescription::parseText(QStringLiteral(
        "BEGIN NUMBER 'a' MASK 8, 2 ON 0, 0  NUMBER 'b' MASK 5 ON 0, 0  NUMBER 'c' MASK SIGNED , 0 ON 0, 0 END"));
    ASSERT_EQ(form.messages.size(), 1u);
    auto mask = [&](int i) { return dynamic_cast<const my_number *>(form.root->children().at(std::size_t(i)).get())->editMask(); };
    // With no decimals, 'b' is just five nines. The broken width of 'c' gives 10 places with the
    // first turned into # for SIGNED, and with decimals 0 there is no comma.
    EXPECT_EQ(mask(0), QStringLiteral("99999,99;0; "));
    EXPECT_EQ(mask(1), QStringLiteral("99999;0; "));
    EXPECT_EQ(mask(2), QStringLiteral("#999999999;0; ")); // a broken width is 10
}

TEST(FormItems, ComboValueLists)
{
    // An empty list gives a message naming the field, with one empty value shown as *. In 'x|X|y'
    // the value y is left without its text, which is reported and shown as *. In 'p||q|Q|' the
    // value p has an empty text, which is also shown as * but not reported.
    const ParsedForm form = FormDescription::parseText(QStringLiteral(
        "BEGIN\nCOMBO 'a' MASK '' ON 0, 0\nCOMBO 'b' MASK 'x|X|y' ON 0, 0\nCOMBO 'c' MASK 'p||q|Q|' ON 0, 0\nEND"));
    ASSERT_EQ(form.messages.size(), 2u);
    EXPECT_EQ(form.messages[0].texts(), QStringList{QStringLiteral("Brak listy wartości pola a")});
    EXPECT_EQ(form.messages[0].line, 2);
    EXPECT_EQ(form.messages[1].texts(), QStringList{QStringLiteral("Błąd pola COMBO: b")});
    auto combo = [&](int i) { return dynamic_cast<const my_combo *>(form.root->children().at(std::size_t(i)).get()); };
    EXPECT_EQ(combo(0)->storedValues, QStringList{QString()});
    EXPECT_EQ(combo(0)->shownTexts, QStringList{"*"});
    EXPECT_EQ(combo(1)->storedValues, (QStringList{"x", "y"}));
    EXPECT_EQ(combo(1)->shownTexts, (QStringList{"X", "*"}));
    EXPECT_EQ(combo(2)->storedValues, (QStringList{"p", "q"}));
    EXPECT_EQ(combo(2)->shownTexts, (QStringList{"*", "Q"}));
}

TEST(FormItems, ParameterFormRoot)
{
    // parseLines takes the lines and the root to fill, so a caller can parse into an act_formular
    // rather than the my_formular that parseText makes.
    ParsedForm form = FormParser::parseLines({QStringLiteral("BEGIN LABEL 'x' ON 1, 2 END")}, std::make_unique<act_formular>());
    EXPECT_EQ(form.root->kindName(), QStringLiteral("act_formular"));
    EXPECT_EQ(form.root->children().size(), 1u);
}

// The right and bottom edges of items in form units, with text six units a character: a control's
// own extent, one line 20 high, a group's the farthest of its children, a subform only its
// button, a label and a menu caption as wide as their text.
TEST(FormEdges, ControlsGroupsAndTheirChildren)
{
    const ParsedForm parsed = FormDescription::parseText(QStringLiteral(
        "BEGIN\n"
        "  LABEL 'Tytuł:' ON 5, 7\n"
        "  FIELD 'a' ON 120, 5, 200\n"
        "  MARKERS 'b' MASK '^|a|x|' ON 120, 30, 330, 0\n"
        "  MEMO 'c' ON 120, 60, 300, 60\n"
        "  FORM 'F' MASK 'Pod' SPEED 'g.png' ON 450, 105, 570, 135\n"
        "  BEGIN\n"
        "    FIELD 'x' ON 5, 5, 500\n"
        "  END\n"
        "  ON 10, 200\n"
        "  BEGIN\n"
        "    FIELD 'd' ON 5, 5, 100\n"
        "  END\n"
        "  MENU 'A|B|' LABEL 'Dodaj pole...' ON 360, 7\n"
        "END\n"));
    ASSERT_TRUE(parsed.messages.empty()) << FormDescription::renderMessages(parsed.messages).toStdString();
    // Each text is measured at six units a character, so 'Tytuł:' at left 5 reaches 5 + 36 = 41,
    // and its one line ends at 7 + 20 = 27.
    const my_formular::TextWidth sixEach = [](const QString &text) { return 6 * int(text.size()); };
    const auto &items = parsed.root->children();
    ASSERT_EQ(items.size(), 7u);
    // The field reaches 120 + 200 = 320 and 5 + 20 = 25. MARKERS of height 0 ends one line down,
    // at 30 + 20 = 50. The memo reaches 120 + 300 and 60 + 60. The subform reaches 470 and 125
    // from its button at 450, 105. The group at 10, 200 adds its field to give 115 and 225. The
    // 13-character menu caption gives 360 + 78 = 438.
    const std::pair<int, int> expected[] = {{41, 27}, {320, 25}, {450, 50}, {420, 120}, {470, 125}, {115, 225}, {438, 27}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->kindName().toStdString());
        EXPECT_EQ(items[i]->rightEdge(sixEach), expected[i].first);
        EXPECT_EQ(items[i]->bottomEdge(), expected[i].second);
    }
    // The root takes the farthest of its children: 470 from the subform's button and 225 from the
    // group.
    EXPECT_EQ(parsed.root->rightEdge(sixEach), 470);
    EXPECT_EQ(parsed.root->bottomEdge(), 225);
    // The subform's own block reaches farther than its button.
    EXPECT_EQ(items[4]->children().front()->rightEdge(sixEach), 505);
}
