/*
 * Publishes one component property whose getter returns int while its setter takes double, so the
 * pair disagrees on the property's type.
 */
#include "platform/classes/classes.h"

using namespace tavrin;

class TThing : public TComponent {
    T_CLASS(TThing, TComponent)
    static void DeclareProperties(TPublish<TThing>& p);

public:
    int Size() const { return FSize; }
    void SetSize(double value) { FSize = int(value); } // not the getter's type

private:
    int FSize = 0;
};

void TThing::DeclareProperties(TPublish<TThing>& p) {
    p.Property("Size", &TThing::Size, &TThing::SetSize);
}
