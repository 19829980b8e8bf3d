-- The report catalogue of the demo: one definition per feature of the program. Texts are
-- written in single quotes so that the double quotes of the definitions stay as they are.
-- Templates (sesta, sesta_graf) and the PDF attachments are loaded by load.sh from the
-- folders templates/ and attachments/; a NULL template uses the default template.

-- 1: plain report without parameters, default template.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  popis, index_skupiny) VALUES
(1, 'Adresář zákazníků', 'Obchod', '', '', '',
'select ico, nazev, ulice, mesto, psc, email
from zakaznici
order by nazev',
'N', 'N', 'N', '00', 'Zákazníci s adresou a e-mailem; bez parametrů, výchozí šablona', 1);

-- 2: parameters of every type (D, S with option list, V, V with the year list, N, T, L),
-- an opening script that fills the list of the T parameter, optional, locked and
-- restricted parameters; its own template.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, uvod, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  popis, povol_operator, nepovin_param, zamceny_param, index_skupiny) VALUES
(2, 'Faktury podle parametrů', 'Prodej',
'Datum od;datum_od;D
Datum do;datum_do;D
Odběratel;odberatel;S;zakaznici,nazev;zakaznici,nazev
Středisko;stredisko;V;Všechna střediska,Praha - centrála,Brno,Ostrava,České Budějovice,Plzeň;%,01,02,03,04,05
Druh dokladu;druh;V;Faktury i dobropisy,Faktury,Dobropisy;%,FA,DB
Rok;rok;V;%rok|3%
Částka bez DPH;castka;N
Sklad;sklad;T;_sklady_seznam,nazev;_sklady_seznam,cislo
Nejvýše řádků;pocet;L',
'datum_od;1;01.01.2000
datum_do;2;31.12.2099
odberatel;1;%
stredisko;6;0
druh;6;0
rok;0;1
castka;1;
sklad;1;0
pocet;0;500',
'drop table if exists _sklady_seznam;
create table _sklady_seznam (poradi int, cislo int, nazev varchar(40)) default charset=cp1250;
insert into _sklady_seznam values (0, 0, "(všechny sklady)");
insert into _sklady_seznam select 1, cislo, nazev from sklady order by nazev;',
'drop table if exists _faktury_prehled;
create table _faktury_prehled default charset=cp1250
select f.id, f.cislo, f.druh, f.datum, f.splatnost, z.nazev as odberatel, z.mesto,
  s.nazev as stredisko, k.nazev as sklad, f.castka, f.dph, f.castka + f.dph as celkem, f.zaplaceno
from faktury f
join zakaznici z on z.id = f.zakaznik
join strediska s on s.kod = f.stredisko
join sklady k on k.cislo = f.sklad
where f.datum %datum_od% and f.datum %datum_do% and z.nazev %odberatel%
  and f.stredisko %stredisko% and f.druh %druh% and year(f.datum) %rok%
  and f.castka %castka% and f.sklad %sklad%
order by f.datum, f.cislo
limit %pocet%;',
'select * from _faktury_prehled order by datum, cislo',
'N', 'N', 'N', '00',
'Všechny druhy parametrů: datum, text se seznamem, výběr, rok, číslo, sklad z tabulky, počet',
'odberatel,0,6,7,8,9', 'odberatel;like "%"
castka;is not null', 'pocet', 1);

-- 3: a query that finds nothing.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  popis) VALUES
(3, 'Prázdný výběr (ukázka)', 'Ukázky', '', '', '',
'select cislo, datum, castka from faktury where 1 = 0',
'N', 'N', 'N', '00', 'Dotaz bez výsledku: hlášení o prázdném výběru');

-- 4: graph report: the main part lists the centres of one season, the graph part draws
-- their turnover from its own template.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  pripr_graf, dotaz_graf, popis, index_skupiny) VALUES
(4, 'Tržby středisek za sezónu (graf)', 'Prodej',
'Sezóna;sezona;V;%sezona|4%',
'sezona;0;1',
'drop table if exists _trzby_strediska;
create table _trzby_strediska default charset=cp1250
select s.kod, s.nazev as stredisko, count(*) as pocet, sum(f.castka) as castka,
  sum(f.castka + f.dph) as celkem
from faktury f
join strediska s on s.kod = f.stredisko
where concat(if(month(f.datum) <= 6, 1, 2), "/", right(year(f.datum), 2)) %sezona%
group by s.kod, s.nazev
order by s.kod;',
'select * from _trzby_strediska order by kod',
'A', 'N', 'N', '00',
'drop table if exists _trzby_graf;
create table _trzby_graf default charset=cp1250
select kod, stredisko, round(celkem / 1000, 1) as tisice from _trzby_strediska;',
'select stredisko, tisice from _trzby_graf order by kod',
'Tržby podle středisek v pololetí; sestava s grafem', 1);

-- 5: XLS workbook; the dates can be taken over from report 2.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  dotaz_xls, popis, kopie_ini_hodnot, index_skupiny) VALUES
(5, 'Kniha faktur do XLS', 'Účetnictví',
'Datum od;datum_od;D
Datum do;datum_do;D',
'datum_od;1;01.01.2000
datum_do;2;31.12.2099',
'drop table if exists _xls_faktury;
create table _xls_faktury default charset=cp1250
select f.id, f.cislo, f.druh, f.datum, z.ico, z.nazev as odberatel, f.castka, f.dph,
  f.castka + f.dph as celkem, f.zaplaceno
from faktury f
join zakaznici z on z.id = f.zakaznik
where f.datum %datum_od% and f.datum %datum_do%
order by f.datum, f.cislo;',
'select * from _xls_faktury order by datum, cislo',
'N', 'A', 'N', '00',
'select id, cislo as "Číslo", druh as "Druh", datum as "Datum", ico as "IČO", odberatel as "Odběratel",
  castka as "Bez DPH", dph as "DPH", celkem as "Celkem", zaplaceno as "Zaplaceno"
from _xls_faktury
order by datum, cislo',
'Kniha vydaných faktur jako sešit XLS',
'datum_od,2,datum_od
datum_do,2,datum_do', 2);

-- 6: XML file in the prefix mode (tables xmlfa and xmlsouhrn).
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  xml_generace, xml_sql, xml_hlava, xml_telo, xml_pata, xml_cesta, popis, index_skupiny) VALUES
(6, 'Export faktur do XML', 'Účetnictví',
'Datum od;od;D
Datum do;do;D
Druh dokladu;druh;V;Faktury i dobropisy,Faktury,Dobropisy;%,FA,DB',
'od;1;01.01.2000
do;2;31.12.2099
druh;6;1',
'drop table if exists xmlfa;
create table xmlfa default charset=cp1250
select f.cislo, f.druh, f.datum, z.ico, z.nazev as odberatel, f.castka, f.dph, f.castka + f.dph as celkem
from faktury f
join zakaznici z on z.id = f.zakaznik
where f.datum %od% and f.datum %do% and f.druh %druh%
order by f.datum, f.cislo;',
'select * from xmlfa order by datum, cislo',
'N', 'N', 'N', '00', 'A',
'drop table if exists xmlsouhrn;
create table xmlsouhrn default charset=cp1250
select count(*) as pocet, coalesce(sum(celkem), 0) as celkem from xmlfa;',
'<?xml version="1.0" encoding="UTF-8"?>
<faktury firma="Demo Obchod s.r.o." od=%od% do=%do% pocet="%xmlsouhrn_pocet%" celkem="%xmlsouhrn_celkem%">',
'<faktura cislo="%xmlfa_cislo%" druh="%xmlfa_druh%" datum="%xmlfa_datum%" ico="%xmlfa_ico%" odberatel="%xmlfa_odberatel%" zaklad="%xmlfa_castka%" dph="%xmlfa_dph%" celkem="%xmlfa_celkem%"/>',
'</faktury>',
'/tmp/prehledy-demo/faktury.xml',
'Faktury jako soubor XML pro účetní program', 2);

-- 7: editing in the preview: amount (number), paid flag (option list) and note (text).
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  editace, popis) VALUES
(7, 'Úhrady faktur (úpravy v náhledu)', 'Účetnictví',
'Zaplaceno;zaplaceno;V;Nezaplacené,Zaplacené,Všechny;N,A,%',
'zaplaceno;6;0',
'drop table if exists _uhrady;
create table _uhrady default charset=cp1250
select f.id, f.cislo, f.datum, f.splatnost, z.nazev as odberatel, f.castka, f.castka + f.dph as celkem,
  f.zaplaceno, f.poznamka
from faktury f
join zakaznici z on z.id = f.zakaznik
where f.druh = "FA" and f.zaplaceno %zaplaceno%
order by f.splatnost, f.cislo;',
'select * from _uhrady order by splatnost, cislo',
'N', 'N', 'N', '00',
'Castka|faktury|id|castka|id|N
Zaplaceno|faktury|id|zaplaceno|id|V|volby_zaplaceno,poradi,hodnota
Poznamka|faktury|id|poznamka|id',
'Klepnutím na částku, úhradu nebo poznámku v náhledu ji změníte');

-- 8: record selection before printing.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  popis) VALUES
(8, 'Výběr faktur k tisku', 'Prodej',
'Středisko;stredisko;V;Všechna střediska,Praha - centrála,Brno,Ostrava,České Budějovice,Plzeň;%,01,02,03,04,05',
'stredisko;6;0',
'drop table if exists _vyber_faktury;
create table _vyber_faktury default charset=cp1250
select f.id, f.cislo, f.druh, f.datum, f.splatnost, z.nazev as odberatel, z.mesto,
  s.nazev as stredisko, k.nazev as sklad, f.castka, f.dph, f.castka + f.dph as celkem, f.zaplaceno
from faktury f
join zakaznici z on z.id = f.zakaznik
join strediska s on s.kod = f.stredisko
join sklady k on k.cislo = f.sklad
where f.stredisko %stredisko% and f.datum >= curdate() - interval 90 day
order by f.datum, f.cislo;',
'select * from _vyber_faktury order by datum, cislo',
'N', 'N', 'A', '00', 'Faktury posledních 90 dnů; před tiskem vyberete řádky');

-- 9: per-record PDF attachments (columns pdf and pdf2) merged after the report.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  popis) VALUES
(9, 'Faktury s přílohami PDF', 'Ukázky', '', '', '',
'select f.id, f.cislo, f.datum, z.nazev as odberatel, f.castka + f.dph as celkem, f.pdf, f.pdf2
from faktury f
join zakaznici z on z.id = f.zakaznik
where f.pdf is not null or f.pdf2 is not null
order by f.id',
'N', 'N', 'N', '00', 'Sestava a za ní naskenované přílohy faktur v jednom PDF');

-- 10: PIN lock (the PIN of the PC's dealer in dealertopc).
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  popis, pin_pro_pristup) VALUES
(10, 'Kontakty zákazníků (PIN)', 'Obchod', '', '', '',
'select nazev, mesto, email from zakaznici order by mesto, nazev',
'N', 'N', 'N', '00', 'Před spuštěním se ptá na PIN prodejce', 'A');

-- 11: overdue invoices with a copy of the PDF at a fixed path; not listed on PC 99.
INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls, vyber, pro_pc,
  ne_pro_pc, popis, pdf_cesta, nepovin_param) VALUES
(11, 'Faktury po splatnosti', 'Účetnictví',
'Dnů po splatnosti nejméně;dny;L
Odběratel;odberatel;S;zakaznici,nazev;zakaznici,nazev',
'dny;0;0
odberatel;6;',
'drop table if exists _po_splatnosti;
create table _po_splatnosti default charset=cp1250
select f.cislo, f.datum, f.splatnost, datediff(curdate(), f.splatnost) as dnu, z.nazev as odberatel,
  z.email, f.castka + f.dph as celkem
from faktury f
join zakaznici z on z.id = f.zakaznik
where f.druh = "FA" and f.zaplaceno = "N" and datediff(curdate(), f.splatnost) >= %dny%
  and z.nazev %odberatel%
order by dnu desc;',
'select * from _po_splatnosti order by dnu desc',
'N', 'N', 'N', '00', '99', 'Neuhrazené faktury po splatnosti; kopie PDF do /tmp/prehledy-demo',
'/tmp/prehledy-demo/po_splatnosti.pdf', 'odberatel;like "%"');

-- The values a web front end remembers for each report (no PC number: every PC): the
-- report's own defaults, so that web-mode runs of parameter reports have values to use.
INSERT INTO def_ini (iniho, idp, pcp)
SELECT iniho, id, '' FROM def_prehledy WHERE iniho IS NOT NULL AND iniho <> '';
