// make_asset_pack <root>: writes the stand-in asset pack of Marenta 1522 under <root> (assets/ and icons/).

#include <exception>
#include <iostream>

#include "AssetPack.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_asset_pack <root folder>\n";
    return 2;
  }
  try {
    const auto written = assetpack::writeAssetPack(argv[1]);
    std::cout << "make_asset_pack: wrote " << written.size() << " files under " << argv[1] << "\n";
  } catch (const std::exception& error) {
    std::cerr << "make_asset_pack: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
