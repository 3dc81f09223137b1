#include "ops/rate_convert_params.h"

namespace orvando {

void RateConvertParams::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Sampling Convert";
    japaneseName = japanese ? "サンプリング周波数変換" : "";
    // Described afresh each time the dialog asks.
    paramCount = 0;
    AddParam(japanese ? "ｻﾝﾌﾟﾘﾝｸﾞ 周波数" : "Freq", kRateType);
}

}  // namespace orvando
