-- Run on the second database of a remote table copy, with %databaze% and %tabulka% filled in.
-- Leaves in _struktura.prikaz the statement that creates a table of the name and the columns
-- of %tabulka% (column types with their character sets; no keys, no defaults: the copy
-- brings the rows).
set session group_concat_max_len = 1000000;
drop temporary table if exists _struktura;
create temporary table _struktura (prikaz text);
insert into _struktura (prikaz)
select concat('create table `', table_name, '` (',
              group_concat(concat('`', column_name, '` ', column_type,
                                  if(character_set_name is null, '',
                                     concat(' character set ', character_set_name)))
                           order by ordinal_position separator ', '),
              ')')
from information_schema.columns
where table_schema = '%databaze%' and table_name = '%tabulka%'
group by table_name;
