/*
 * Checked lookup that turns a number counted from 1 into a vector index.
 */
#include "toolkit/window/image_list.h"

#include "toolkit/host/error.h"

namespace toolkit {

const Picture& ImageCollection::Item(int k) const {
    if (k < 1 || k > Count()) {
        throw Error("インデックスが有効範囲にありません。");
    }
    return images_[static_cast<size_t>(k - 1)];
}

}  // namespace toolkit
