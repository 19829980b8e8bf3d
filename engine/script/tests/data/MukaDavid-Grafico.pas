// Source: ScriptText.Text of fixture MukaDavid-Grafico.fr3 (MukaDavid/FastReport, Grafico.fr3, commit 2e9b18a029f845f6e522b7275915500b087dfd07)
begin

end.
{
**********Script from parent report**********

begin

end.
}