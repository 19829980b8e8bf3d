drop table if exists t; -- komentář
create table t (a int, b varchar(10)); # další
insert into t values (1, 'a;b'), (2, "c\"d"), (3, `x;y`);
/* blok ; */ select * from t where b = ':x' and a = ?;
