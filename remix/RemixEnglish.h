#pragma once

#include "core/Object.h"
#include "core/String.h"

// One image-name pair of the script's "deutsch" words: wherever a layer names fromName, the
// picture toName is loaded instead.
class RemixEnglish : public Object {
public:
    RemixEnglish() = default;
    ~RemixEnglish() override;

    String toName;
    String fromName;
};
