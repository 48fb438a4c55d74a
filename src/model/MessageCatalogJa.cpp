#include "model/MessageCatalogJa.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// English text (without its ERROR:/WARNING:/NOTE: prefix) -> Japanese.
constexpr std::array kCatalog = std::to_array<Entry>({
    {"Warning", "警告"},
    {"Error", "エラー"},
    {"Information", "情報"},
    {"Confirmation", "確認"},
    {"Invalid length for TGroup.Extract()", "TGroup.Extract() の長さが不正です"},
    {"Invalid index for TGroup.Extract()", "TGroup.Extract() のインデックスが不正です"},
    {"Invalild Lopt index.", "最適化フラグの番号が不正です。"},
    {"numbers of atoms do not match", "原子数が一致しません"},
    {"already defined", "は既に定義されています"},
    {"Internal error: Invalid argument (TCell.GetAngle)", "内部エラー: 引数が不正です (TCell.GetAngle)"},
    {"[GetDualBasis] invalid arg", "[GetDualBasis] 引数が不正です"},
    {"atoms1.zvx is required to read coordinate files. Reinstall Zelvane.",
     "座標ファイルを読むには atoms1.zvx が必要です。Zelvane を再インストールしてください。"},
    {"not found.", "が見つかりません。"},
    {"Do you want to continue?", "続行しますか?"},
    {"Do not show this message next time.", "次回からこのメッセージを表示しない。"},
    {"You can change or disable the annotation at [View]-[Label/Charge] menu.",
     "ラベルの表示は [View]-[Label/Charge] メニューで変更または無効にできます。"},
    {"Some processes do not work as expected when file or folder name contains blank space.",
     "ファイル名やフォルダ名に空白が含まれると、一部の処理が正しく動作しません。"},
    {"Some processes do not work as expected when Zelvane's installation path contains blank space.",
     "Zelvane のインストール先に空白が含まれると、一部の処理が正しく動作しません。"},
    {"Some processes do not work as expected when file or folder name contains other than alphanumeric, "
     "underscore, hyphen and period.",
     "ファイル名やフォルダ名に英数字・アンダースコア・ハイフン・ピリオド以外の文字が含まれると、一部の処理が正しく動作しません。"},
    {"Some processes do not work as expected when file name starts with a hyphen.",
     "ファイル名がハイフンで始まると、一部の処理が正しく動作しません。"},
    {"Some processes do not work as expected when Zelvane's installation path has multi-byte charactors.",
     "Zelvane のインストール先にマルチバイト文字が含まれると、一部の処理が正しく動作しません。"},
    {"Use G09 Rev. C.01. or later for RESP charge calculation.",
     "RESP 電荷の計算には G09 Rev. C.01 以降を使用してください。"},
    {"Since the animation is being displayed, the current frame will be exported.",
     "アニメーション表示中のため、現在のフレームを出力します。"},
    {"Locate the project file and the corresponding working folders at the same place.",
     "プロジェクトファイルと対応する作業フォルダは同じ場所に置いてください。"},
    {"[Solid]-[Slab Builder] is preperable to create slab model.",
     "スラブモデルの作成には [Solid]-[Slab Builder] をお勧めします。"},
    {"zvffa file and zvffadata directory must be located at the same directory.",
     "zvffa ファイルと zvffadata フォルダは同じフォルダに置く必要があります。"},
    {"zvprc file and zvprcdata directory must be located at the same directory.",
     "zvprc ファイルと zvprcdata フォルダは同じフォルダに置く必要があります。"},
    {"Recommend to install DiduroRA and use pymatgen to read CIF.",
     "CIF の読み込みには DiduroRA をインストールし pymatgen を使うことをお勧めします。"},
    {"The last used settings for the current project will be imported.",
     "現在のプロジェクトで最後に使った設定を読み込みます。"},
    {"There is no warranty on debug mode.", "デバッグモードは保証の対象外です。"},
    {"Check \"Opt Flags\" in Coordinates Area to verify optimization flags.",
     "最適化フラグは座標エリアの \"Opt Flags\" で確認してください。"},
    {"Remote job settings are strongly environmentally dependent. Consumption of remote server resources is at "
     "your own risk.",
     "リモートジョブの設定は環境に強く依存します。リモートサーバの資源の消費は自己責任でお願いします。"},
    {"Molecular Representation will be changed to Wire Model. If you want to revert, go to [View]-[Molecular "
     "Representation].",
     "表示をワイヤーモデルに変更します。元に戻すには [View]-[Molecular Representation] を使ってください。"},
    {"When changing [atoms], make sure that the sigma and epsilon parameters for each atom types are the same for "
     "all molecules in the system.",
     "[atoms] を変更する場合は、各原子タイプの sigma と epsilon が系内のすべての分子で同じであることを確認してください。"},
    {"The number of atoms must be larger than one for this function.", "この機能には 2 個以上の原子が必要です。"},
    {"The number of atoms must be larger than two for this function.", "この機能には 3 個以上の原子が必要です。"},
    {"The total number of atoms must be larger than three for this function.",
     "この機能には 4 個以上の原子が必要です。"},
    {"Select Two Atoms", "原子を 2 個選択してください"},
    {"Select Three Atoms", "原子を 3 個選択してください"},
    {"Select Four Atoms", "原子を 4 個選択してください"},
    {"Enter vaild value", "正しい値を入力してください"},
    {"Enter valid value", "正しい値を入力してください"},
    {"Select atoms to be removed.", "削除する原子を選択してください。"},
    {"Are you sure you want to delete?", "削除してもよろしいですか?"},
    {"Unable to delete atoms keeping Z-Matrix.", "Z-Matrix を保ったまま原子を削除することはできません。"},
    {"Select atoms.", "原子を選択してください。"},
    {"Select atoms to be changed.", "変更する原子を選択してください。"},
    {"Nothing has been copied.", "コピーされた原子がありません。"},
    {"Atoms are already sorted by molecule.", "原子は既に分子ごとに並んでいます。"},
    {"The structure has no cell.", "構造にセルがありません。"},
    {"Create a simulation cell first.", "先にシミュレーションセルを作成してください。"},
    {"Select a terminal atom to be replaced by the fragment.", "フラグメントで置き換える末端原子を選択してください。"},
    {"Do you want to load items depending on the system and machine environment?",
     "システムやマシン環境に依存する項目も読み込みますか?"},
});

} // namespace

std::optional<std::string_view> LookUpJapanese(std::string_view english)
{
    const auto it = std::find_if(kCatalog.begin(), kCatalog.end(),
                                 [&](const Entry& e) { return e.first == english; });
    if (it == kCatalog.end()) return std::nullopt;
    return it->second;
}
